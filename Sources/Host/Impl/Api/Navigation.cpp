/*
 * Answers view and navigation requests by checking them and writing a line of text to a log in the
 * host state, with no view to move. Each call first passes EnterHostCall, whose failure code ends
 * it, then checks its arguments, and logs only what it accepts. The story change also updates the
 * project's current story. A host can read or clear the log, or set a sink that receives each line
 * as it is added.
 */
#include "API/Navigation.hpp"

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "HostNavigation.hpp"
#include "HostState.hpp"
#include "NavigationLog.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

// Unpacks four characters, highest byte first: 0x444F4F4D gives "DOOM".
std::string CommandName(UInt32 code)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) name += static_cast<char>((code >> shift) & 0xFF);
    return name;
}

}  // namespace

GSErrCode ACAPI_ProjectSetting_ChangeStorySettings(API_StoryCmdType* storyCmd)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_ProjectSetting_ChangeStorySettings")) return failure;
    // Action 0, going to a story, is the one action accepted.
    if (storyCmd == nullptr || storyCmd->action != 0) return APIERR_BADPARS;
    Host::Model::Project& project = Host::GetProject();
    bool known = false;
    for (const Host::Model::Story& story : project.stories) known = known || story.index == storyCmd->index;
    if (!known) return APIERR_BADINDEX;
    project.currentStory = storyCmd->index;
    HostImpl::LogNavigation("story " + std::to_string(storyCmd->index));
    return NoError;
}

GSErrCode ACAPI_View_ShowAllIn3D()
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_View_ShowAllIn3D")) return failure;
    HostImpl::LogNavigation("show all in 3D");
    return NoError;
}

GSErrCode ACAPI_View_ZoomToElements(const GS::Array<API_Guid>& elements)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_View_ZoomToElements")) return failure;
    if (elements.IsEmpty()) return APIERR_BADPARS;
    const Host::Model::Project& project = Host::GetProject();
    std::string names;
    // The names are gathered before anything is logged, so one unknown GUID fails the call and
    // leaves no line behind.
    for (const API_Guid& guid : elements) {
        const Host::Model::Element* element = Host::Model::FindElement(project, guid);
        if (element == nullptr) return APIERR_BADID;
        if (!names.empty()) names += ",";
        // An element without an ID is listed by its GUID, so every element leaves a name.
        names += element->id.IsEmpty() ? APIGuidToString(guid).ToUtf8() : element->id.ToUtf8();
    }
    HostImpl::LogNavigation("zoom " + names);
    return NoError;
}

GSErrCode ACAPI_View_Zoom(const API_Box* zoomBox)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_View_Zoom")) return failure;
    if (zoomBox == nullptr) {
        HostImpl::LogNavigation("zoom all");
        return NoError;
    }
    // Equal edges pass, so a box of zero width or height is accepted; only reversed edges are
    // refused.
    if (zoomBox->xMin > zoomBox->xMax || zoomBox->yMin > zoomBox->yMax) return APIERR_BADPARS;
    HostImpl::LogNavigation("zoom box");
    return NoError;
}

GSErrCode ACAPI_Command_Invoke(UInt32 commandCode)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Command_Invoke")) return failure;
    if (commandCode != HostCommandCode('D', 'O', 'O', 'M') && commandCode != HostCommandCode('R', 'D', 'R', 'W'))
        return APIERR_BADPARS;
    HostImpl::LogNavigation("command " + CommandName(commandCode));
    return NoError;
}

namespace HostImpl {

void LogNavigation(const std::string& line)
{
    // The line is stored before the sink runs, so a sink that reads the log finds it there.
    State().navigationLog.push_back(line);
    if (State().navigationSink) State().navigationSink(line);
}

}  // namespace HostImpl

namespace Host {

std::vector<std::string> GetNavigationLog() { return HostImpl::State().navigationLog; }

void ClearNavigationLog() { HostImpl::State().navigationLog.clear(); }

// An empty function switches the forwarding off; the log goes on.
void SetNavigationSink(std::function<void(const std::string&)> sink) { HostImpl::State().navigationSink = std::move(sink); }

}  // namespace Host
