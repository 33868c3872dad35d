#pragma once
// The dialog that lists the databases and stories holding linked elements the user cannot see
// where he is, and takes him to one of them or shows them all in 3D.
#include "API/APIGuid.hpp"
#include "API/Database.hpp"
#include "GS/Array.hpp"
#include "GS/UniString.hpp"

namespace SyncDialogs {

// One place that holds linked elements.
struct OtherDbTarget {
    API_DatabaseInfo database;
    bool isStory = false;
    Int16 storyIndex = 0;
    GS::UniString name;
    GS::Array<API_Guid> elements;  // in the order found; an element may stand twice
};

// Appends the element to the row of the same database (and story), or to a new row.
void AddOtherDbTarget(GS::Array<OtherDbTarget>& targets, const API_DatabaseInfo& database, bool isStory,
                      Int16 storyIndex, const GS::UniString& name, const API_Guid& element);
// Runs the dialog for a non-empty list and goes where the user chose.
void ShowOtherDbDialog(GS::Array<OtherDbTarget>& targets);
GSErrCode GoToOtherDbTarget(const OtherDbTarget& target);
GSErrCode ShowAllTargetsIn3D(const GS::Array<OtherDbTarget>& targets);
// The host's name of the story, or "Story %d".
GS::UniString GetStoryName(Int16 storyIndex);

}  // namespace SyncDialogs
