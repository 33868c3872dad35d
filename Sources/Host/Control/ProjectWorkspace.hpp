#pragma once
// What a project keeps besides its model: the views (layer combinations, databases and the
// elements placed in them, the current window, layouts and their revisions, the 3D window's
// settings), the add-on's stored preferences, and what running an element's parameter script
// changes.
#include <string>
#include <utility>

#include "API/APIGuid.hpp"
#include "API/Database.hpp"
#include "API/ElementMemo.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ProjectRevisions.hpp"
#include "ProjectView3D.hpp"

namespace Host {
namespace Model {

// A database besides the floor plan (section, layout, detail ...).
struct Database {
    API_Guid guid;
    API_DatabaseTypeID type = APIWind_SectionID;
    GS::UniString name;
    GS::UniString ref;      // the reference ID; empty for none
    API_Guid drawing;       // a drawing's own database: the drawing element; null for the others
    LayoutSettings layout;  // layouts only
    // Model elements the view shows besides what is placed in it (sections, elevations,
    // interior elevations, 3D documents); its element list lists them too.
    GS::Array<API_Guid> shows;
    View3DSettings document3D;  // 3D documents only: what they show the model with

    bool operator==(const Database& o) const
    {
        return guid == o.guid && type == o.type && name == o.name && ref == o.ref && drawing == o.drawing &&
               layout == o.layout && shows == o.shows && document3D == o.document3D;
    }
};

struct Workspace {
    GS::Array<GS::UniString> layerCombinations;  // by index: the first is 1
    API_AttributeIndex currentLayerCombination = 0;  // 0: none
    // The floor plan is not listed; here the null GUID stands for it, and the host hands out
    // FloorPlanGuid() as its id.
    GS::Array<Database> databases;
    API_Guid currentDatabase;  // null: the floor plan
    API_Guid currentWindow;    // the database whose window is in front; null: the floor plan's
    Revisions revisions;       // layout book, change fields, document revisions
    // Element -> the database it is placed in; elements not listed are on the floor plan.
    GS::HashTable<API_Guid, API_Guid> elementDatabases;
    // View filters in force: the renovation statuses the renovation filter hides, and the
    // elements the partial structure display leaves out.
    GS::Array<API_RenovationStatusType> renovationHidden;
    GS::Array<API_Guid> structureHidden;
    // The add-on's preferences: version and bytes; nothing stored when both are empty.
    Int32 addOnPreferencesVersion = 0;
    std::string addOnPreferences;
    // Element -> the GDL parameters its parameter script sets, with the values it sets.
    GS::HashTable<API_Guid, GS::Array<API_AddParType>> parScriptEffects;
    View3DSettings view3D;  // the 3D window's

    bool operator==(const Workspace& o) const
    {
        return layerCombinations == o.layerCombinations && currentLayerCombination == o.currentLayerCombination &&
               databases == o.databases && currentDatabase == o.currentDatabase &&
               currentWindow == o.currentWindow && revisions == o.revisions &&
               elementDatabases == o.elementDatabases && renovationHidden == o.renovationHidden &&
               structureHidden == o.structureHidden && addOnPreferencesVersion == o.addOnPreferencesVersion &&
               addOnPreferences == o.addOnPreferences && parScriptEffects == o.parScriptEffects &&
               view3D == o.view3D;
    }
};

}  // namespace Model
}  // namespace Host
