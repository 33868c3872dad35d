/*
 * Builds the story settings afresh from the project on each call, with the stories in ascending
 * index order.
 */
#include "API/Stories.hpp"

#include "API/ErrorCodes.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_ProjectSetting_GetStorySettings(API_StoryInfo* storyInfo)
{
    if (storyInfo == nullptr) return APIERR_BADPARS;
    const Host::Model::Project& project = Host::GetProject();
    *storyInfo = API_StoryInfo();
    storyInfo->skipNullFloor = project.storyNumberingWithoutZero;
    // A project without stories is no error: the defaults stay, with skipNullFloor already filled
    // in.
    if (project.stories.IsEmpty()) return NoError;
    // Sorting works on a copy, so the project keeps its own order.
    GS::Array<Host::Model::Story> stories = project.stories;
    stories.Sort([](const Host::Model::Story& a, const Host::Model::Story& b) { return a.index < b.index; });
    storyInfo->firstStory = stories.GetFirst().index;
    storyInfo->lastStory = stories.GetLast().index;
    // With no current story set, the lowest one stands in for it.
    storyInfo->actStory = project.currentStory ? *project.currentStory : storyInfo->firstStory;
    for (const Host::Model::Story& story : stories)
        storyInfo->data.Push(API_StoryType{story.index, story.level, story.name});
    return NoError;
}
