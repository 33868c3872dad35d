#pragma once
// Layouts and the host's revision management as the project keeps them: the custom fields
// defined for layouts and for changes, a layout's own settings, and the document revisions.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"

namespace Host {
namespace Model {

// A custom field of the layout book or of changes; names may repeat.
struct CustomField {
    API_Guid guid;
    GS::UniString name;

    bool operator==(const CustomField& o) const { return guid == o.guid && name == o.name; }
};

// A change of a revision: identifier, description and custom data (change field -> text).
struct RevisionChange {
    GS::UniString id;
    GS::UniString description;
    GS::HashTable<API_Guid, GS::UniString> customData;

    bool operator==(const RevisionChange& o) const
    {
        return id == o.id && description == o.description && customData == o.customData;
    }
};

// What a database of type layout keeps besides its name.
struct LayoutSettings {
    GS::UniString id;
    GS::UniString subset;
    short owner = 0;  // the Teamwork member holding the layout's database; 0: nobody
    // Layout-book field -> text; with hasCustomData false the layout has no custom data at all.
    bool hasCustomData = true;
    GS::HashTable<API_Guid, GS::UniString> customData;
    GS::Array<RevisionChange> currentRevisionChanges;  // the current, not yet issued revision

    bool operator==(const LayoutSettings& o) const
    {
        return id == o.id && subset == o.subset && owner == o.owner && hasCustomData == o.hasCustomData &&
               customData == o.customData && currentRevisionChanges == o.currentRevisionChanges;
    }
};

struct DocumentRevision {
    API_Guid guid;
    GS::UniString id;
    API_Guid layout;  // a database of type layout
    GS::Array<RevisionChange> changes;
    bool changesFail = false;  // asking for its change list fails with APIERR_GENERAL

    bool operator==(const DocumentRevision& o) const
    {
        return guid == o.guid && id == o.id && layout == o.layout && changes == o.changes &&
               changesFail == o.changesFail;
    }
};

struct Revisions {
    GS::Array<CustomField> layoutBook;          // in definition order
    GS::Array<CustomField> changeCustomFields;  // in definition order
    GS::Array<DocumentRevision> documentRevisions;  // in issue order

    bool operator==(const Revisions& o) const
    {
        return layoutBook == o.layoutBook && changeCustomFields == o.changeCustomFields &&
               documentRevisions == o.documentRevisions;
    }
};

// A change marker: its change identifier and the object element carrying its parameters.
struct ChangeMarker {
    GS::UniString changeId;
    API_Guid symbol;

    bool operator==(const ChangeMarker& o) const { return changeId == o.changeId && symbol == o.symbol; }
};

}  // namespace Model
}  // namespace Host
