#pragma once
// The project's stories as the host's story settings give them.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

struct API_StoryType {
    short index = 0;
    double level = 0.0;  // metres
    GS::UniString name;
};

// Stories firstStory..lastStory in data, by index. A project without stories has
// lastStory = firstStory - 1 and no data.
struct API_StoryInfo {
    short firstStory = 0;
    short lastStory = -1;
    bool skipNullFloor = false;  // stories are numbered without a zero story
    short actStory = 0;          // the story shown
    GS::Array<API_StoryType> data;
};

GSErrCode ACAPI_ProjectSetting_GetStorySettings(API_StoryInfo* storyInfo);
