/*
 * Lists the attributes of one type as bare headers in ascending index order, deleted ones
 * included. ListHeads picks the project table for the type, then the public call adds the deleted
 * indexes, sorts, and appends the result to the caller's array. The list is built aside, so a type
 * without a table here leaves that array untouched.
 */
#include "API/AttributeList.hpp"

#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

using namespace Host::Model;

API_Attribute Head(API_AttrTypeID type, API_AttributeIndex index, const GS::UniString& name, const API_Guid& guid)
{
    API_Attribute attribute;
    attribute.header.typeID = type;
    attribute.header.index = index;
    attribute.header.name = name;
    attribute.header.guid = guid;
    return attribute;
}

// Fits tables whose entries have an index, a name and a GUID. Flags keep their default, which is
// why layers, whose hidden and locked states belong in the flags, are built separately.
template <class T>
GS::Array<API_Attribute> Heads(const GS::Array<T>& table, API_AttrTypeID type)
{
    GS::Array<API_Attribute> heads;
    for (const T& a : table) heads.Push(Head(type, a.index, a.name, a.guid));
    return heads;
}

// Returns false for a type with no table here, which differs from an empty table: that one returns
// true with no heads.
bool ListHeads(const Project& project, API_AttrTypeID type, GS::Array<API_Attribute>* heads)
{
    switch (type) {
        case API_LayerID:
            for (const Layer& layer : project.layers) {
                API_Attribute head = Head(type, layer.index, layer.name, layer.guid);
                head.header.flags = (layer.hidden ? APILay_Hidden : 0) | (layer.locked ? APILay_Locked : 0);
                heads->Push(head);
            }
            return true;
        case API_LinetypeID: *heads = Heads(project.lineTypes, type); return true;
        case API_FilltypeID: *heads = Heads(project.fills, type); return true;
        case API_CompWallID: *heads = Heads(project.composites, type); return true;
        case API_MaterialID: *heads = Heads(project.surfaces, type); return true;
        case API_ProfileID: *heads = Heads(project.profiles, type); return true;
        case API_BuildingMaterialID: *heads = Heads(project.buildingMaterials, type); return true;
        // The second name gets index 2, for example. The position is the whole identity, so
        // removing or reordering names renumbers the ones after them, and the GUID is null because
        // none is kept.
        case API_LayerCombID:
            // The workspace keeps only names; the index is the position from 1, as the navigator calls use.
            for (UIndex i = 0; i < project.workspace.layerCombinations.GetSize(); ++i)
                heads->Push(Head(type, static_cast<API_AttributeIndex>(i + 1), project.workspace.layerCombinations[i],
                                 APINULLGuid));
            return true;
        default: return false;
    }
}

}  // namespace

GSErrCode ACAPI_Attribute_GetAttributesByType(API_AttrTypeID typeID, GS::Array<API_Attribute>& attributes)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Attribute_GetAttributesByType")) return failure;
    const Project& project = Host::GetProject();
    GS::Array<API_Attribute> heads;
    if (!ListHeads(project, typeID, &heads)) return APIERR_BADPARS;
    // A deleted attribute still takes its place in the list, with an empty name and a null GUID.
    // Callers that want live attributes have to recognise these heads.
    for (const DeletedAttribute& deleted : project.deletedAttributes)
        if (deleted.type == typeID) heads.Push(Head(typeID, deleted.index, GS::UniString(), APINULLGuid));
    // The deleted heads were added at the end; with 1 and 3 live and 2 deleted, the sort turns 1,
    // 3, 2 into 1, 2, 3.
    heads.Sort([](const API_Attribute& a, const API_Attribute& b) { return a.header.index < b.header.index; });
    // Appends: entries the caller already had stay in front and take no part in the sort.
    for (const API_Attribute& head : heads) attributes.Push(head);
    return NoError;
}
