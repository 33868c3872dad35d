/*
 * Copies the current project's name, path, user ID and its untitled and teamwork marks into the
 * caller's structure, refusing a null pointer.
 */
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_ProjectOperation_Project(API_ProjectInfo* info)
{
    if (info == nullptr) return APIERR_BADPARS;
    const Host::Model::ProjectInfo& project = Host::GetProject().info;
    info->untitled = project.untitled;
    info->teamwork = project.teamwork;
    info->userId = project.userId;
    info->projectName = project.name;
    info->projectPath = project.path;
    return NoError;
}
