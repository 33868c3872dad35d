// Placing new elements, removing them and grouping them.
#include <utility>

#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ElementTool.hpp"
#include "API/ErrorCodes.hpp"
#include "Api/ElementBuild.hpp"
#include "Api/ElementGroups.hpp"
#include "Editing.hpp"
#include "ElementIndex.hpp"
#include "ElementStamps.hpp"
#include "HostCallState.hpp"
#include "HostState.hpp"
#include "LibraryPartsImpl.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

using Host::Model::Element;
using Host::Model::Project;

// With no stories in the project just index 0 is accepted; otherwise the index must be found among
// the project's stories.
bool StoryExists(const Project& project, short story)
{
    return project.stories.IsEmpty() ? story == 0 : Host::Model::FindStory(project, story) != nullptr;
}

// Type, layer and story of the new element from the record's header.
GSErrCode PlaceFromHeader(const Project& project, const API_Elem_Head& header, Element& made)
{
    // Nothing is written to the element until layer, story and lock have all passed, so a refused
    // header leaves it as it was.
    const Host::Model::Layer* layer = Host::Model::FindLayer(project, header.layer);
    if (layer == nullptr || !StoryExists(project, header.floorInd)) return APIERR_BADINDEX;
    // A locked layer exists but takes no new elements, so it gets its own code instead of the bad
    // index one.
    if (layer->locked) return APIERR_LAYER_LOCKED;
    made.type = header.type.typeID;
    made.variation = header.type.variationID;
    made.layer = header.layer;
    made.story = header.floorInd;
    return NoError;
}

// Hotspots skip the field tables used for the other types and are checked here directly. A pen of
// 1 or 255 passes; 0 or 256 gives APIERR_BADPARS.
GSErrCode HotspotFromRecord(const Project& project, const API_Element& record, Element& made)
{
    if (const GSErrCode err = PlaceFromHeader(project, record.header, made); err != NoError) return err;
    if (record.hotspot.pen < 1 || record.hotspot.pen > 255) return APIERR_BADPARS;
    made.position.Push(record.hotspot.pos);
    made.record.pen = record.hotspot.pen;
    return NoError;
}

// The library part's name and the GDL parameters: the memo's, else the part's defaults.
GSErrCode LibraryPartFromRecord(const Project& project, Int32 libInd, const API_ElementMemo* memo, Element& made)
{
    const GS::Array<Host::Model::LibraryPart>& parts = project.library.parts;
    // The index counts from 1: with three parts, 1 to 3 pass and 3 reads parts[2], while 0 and 4
    // are refused.
    if (libInd < 1 || libInd > static_cast<Int32>(parts.GetSize())) return APIERR_BADINDEX;
    // An empty list in the memo counts as no list, so the part's defaults apply. A list that is
    // there but malformed is refused, not replaced by the defaults.
    const bool ownParameters = memo != nullptr && !memo->params.IsEmpty();
    if (ownParameters && !HostImpl::IsValidParameterList(memo->params)) return APIERR_BADPARS;
    // The element keeps the part's name, not its index in the library list.
    made.libraryPart = parts[libInd - 1].name;
    made.gdlParameters = ownParameters ? memo->params : parts[libInd - 1].parameters;
    // Cleared for both sources, so the stored parameters carry index 0 whatever the memo's list
    // held.
    for (API_AddParType& parameter : made.gdlParameters) parameter.index = 0;
    return NoError;
}

// Walls, openings, slabs, roofs, beams and objects: every field of the record, then the memo's
// parts, then the checks, so that nothing is made from a refused record.
GSErrCode BuiltFromRecord(const Project& project, const API_Element& record, const API_ElementMemo* memo,
                          Element& made, GS::Array<Element>& segments)
{
    const API_ElemTypeID type = record.header.type.typeID;
    // Objects and lamps resolve their library part before the header. With a bad part index and a
    // locked layer together, the caller therefore gets the index error.
    if (type == API_ObjectID || type == API_LampID) {
        const API_ObjectType& object = type == API_ObjectID ? record.object : record.lamp;
        if (const GSErrCode err = LibraryPartFromRecord(project, object.libInd, memo, made); err != NoError)
            return err;
    }
    if (const GSErrCode err = PlaceFromHeader(project, record.header, made); err != NoError) return err;
    const GS::Array<GS::UniString>& fields = HostImpl::BuildFieldsOf(type);
    // Every field is written before any is checked. CheckBuildField sees only the element, not the
    // record, so a rule that compares two fields needs both in place.
    for (const GS::UniString& field : fields) HostImpl::ApplyBuildField(field, record, made);
    if (type == API_WindowID || type == API_DoorID) {
        const API_WindowType& opening = type == API_WindowID ? record.window : record.door;
        if (const GSErrCode err = LibraryPartFromRecord(project, opening.openingBase.libInd, memo, made);
            err != NoError)
            return err;
    }
    // The outline of a slab or roof comes from the memo alone, so without a memo there is nothing
    // to build.
    if (type == API_SlabID || type == API_RoofID) {
        if (memo == nullptr) return APIERR_BADPARS;
        if (const GSErrCode err = HostImpl::ApplyPolygonMemo(project, *memo, made); err != NoError) return err;
    }
    if (type == API_BeamID) {
        if (memo == nullptr) return APIERR_BADPARS;
        // The segment list is still empty here, which makes ApplyBeamMemo create new segment
        // elements; they get their guids and owner later, in ACAPI_Element_Create.
        if (const GSErrCode err = HostImpl::ApplyBeamMemo(project, *memo, APIMemoMask_All, made, segments);
            err != NoError)
            return err;
        // A count of 0 in the record means it is not stated, and the memo's number of segments
        // stands. A stated 2 against three segments in the memo is refused, and so is a beam that
        // ends up with none.
        if (segments.IsEmpty() || (record.beam.nSegments != 0 && record.beam.nSegments != segments.GetSize()))
            return APIERR_BADPARS;
    }
    // The first field that fails, in the order of the table, decides the error code.
    for (const GS::UniString& field : fields)
        if (const GSErrCode err = HostImpl::CheckBuildField(project, field, made); err != NoError) return err;
    // Runs after the checks, so that they judge the values as given and not what is left once
    // defaults are dropped.
    HostImpl::NormaliseBuilt(made);
    return NoError;
}

// The new element from the record; an error code when the record is refused.
GSErrCode ElementFromRecord(const Project& project, const API_Element& record, const API_ElementMemo* memo,
                           Element& made, GS::Array<Element>& segments)
{
    // Hotspots are taken out first because they are not among the built types. Any other type that
    // IsBuiltType rejects stops here, before its part of the record is read.
    const API_ElemTypeID type = record.header.type.typeID;
    if (type == API_HotspotID) return HotspotFromRecord(project, record, made);
    if (!HostImpl::IsBuiltType(type)) return APIERR_BADELEMENTTYPE;
    return BuiltFromRecord(project, record, memo, made, segments);
}

// Shared by the API function and the tool command; `call` is the name handed to the write scope
// check. All checks come before the push, so a refused group leaves the project unchanged.
GSErrCode MakeGroup(const char* call, const GS::Array<API_Guid>& elements, API_Guid* groupGuid,
                    const API_Guid& parent)
{
    if (const GSErrCode err = HostImpl::CheckWriteScope(call); err != NoError) return err;
    Project& project = Host::GetProject();
    if (elements.GetSize() < 2) return APIERR_BADPARS;
    for (UIndex i = 0; i < elements.GetSize(); ++i) {
        if (Host::Model::FindElement(std::as_const(project), elements[i]) == nullptr) return APIERR_BADID;
        // FindFirst gives the first position of a guid, so a repeat shows as a smaller index: in
        // A, B, A the entry at 2 is found at 0 and the list is refused.
        if (elements.FindFirst(elements[i]) != i) return APIERR_BADPARS;
    }
    // A null parent makes a top-level group; any other must name a group that exists.
    if (parent != APINULLGuid && HostImpl::FindGroupOf(project, parent) == nullptr) return APIERR_BADID;
    Host::Model::ElementGroup group{Host::Model::NewGuid(project), parent, elements};
    project.groups.Push(group);
    // Gets only the project, so the new group must already be in project.groups.
    HostImpl::NoteGroupAdded(project);
    if (groupGuid != nullptr) *groupGuid = group.guid;
    return NoError;
}

}  // namespace

// The element and its segments are built completely outside the project and added only once
// accepted. A refused record therefore changes neither the project nor the caller's guid.
GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_Create")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_Create"); err != NoError) return err;
    if (element == nullptr) return APIERR_BADPARS;
    Project& project = Host::GetProject();
    Element made;
    GS::Array<Element> segments;
    if (const GSErrCode err = ElementFromRecord(project, *element, memo, made, segments); err != NoError) return err;
    // Drawn only after the record is accepted, so a refusal uses up no guid.
    made.guid = Host::Model::NewGuid(project);
    // New elements land where the user is working.
    if (project.workspace.currentDatabase != APINULLGuid)
        project.workspace.elementDatabases.Add(made.guid, project.workspace.currentDatabase);
    // Stamped before it is added, because the project stores the element as it stands at that
    // moment.
    HostImpl::StampElement(made);
    project.elements.Add(made.guid, made);
    HostImpl::NoteElementAdded(project, made.guid);
    // Segments follow their beam since they need its guid as owner; that link is how FillSegments
    // finds them again for a memo.
    for (Element& segment : segments) {
        segment.guid = Host::Model::NewGuid(project);
        segment.owner = made.guid;
        HostImpl::StampElement(segment);
        project.elements.Add(segment.guid, segment);
        HostImpl::NoteElementAdded(project, segment.guid);
    }
    // Only the main element's guid is returned. The segments are reached through the memo read
    // back from it.
    element->header.guid = made.guid;
    return NoError;
}

// Works in two passes: the first checks every guid, the second removes. One unknown or
// non-editable element among ten means that none is deleted, and an empty list succeeds without
// effect.
GSErrCode ACAPI_Element_Delete(const GS::Array<API_Guid>& elemGuids)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_Delete")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_Delete"); err != NoError) return err;
    Project& project = Host::GetProject();
    for (const API_Guid& guid : elemGuids) {
        const Element* element = Host::Model::FindElement(std::as_const(project), guid);
        if (element == nullptr) return APIERR_BADID;
        if (!HostImpl::PassesFilter(project, *element, APIFilt_IsEditable, APIVarId_Generic)) return APIERR_NOTEDITABLE;
    }
    // Besides the element itself, its guid is taken out of the selection, the database placement,
    // the lists of shown elements and the groups, so that none of them keeps naming an element
    // that is gone.
    for (const API_Guid& guid : elemGuids) {
        project.elements.Delete(guid);
        project.selection.DeleteAll(guid);
        project.workspace.elementDatabases.Delete(guid);
        for (Host::Model::Database& database : project.workspace.databases) database.shows.DeleteAll(guid);
        HostImpl::Ungroup(project, guid);
    }
    return NoError;
}

// A null parent pointer is turned into APINULLGuid, which asks for a top-level group. The pointer
// for the new guid may be null too, and then it is not reported.
GSErrCode ACAPI_ElementGroup_Create(const GS::Array<API_Guid>& elemGuids, API_Guid* groupGuid,
                                    const API_Guid* parentGroupGuid)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_ElementGroup_Create")) return failure;
    return MakeGroup("ACAPI_ElementGroup_Create", elemGuids, groupGuid,
                     parentGroupGuid != nullptr ? *parentGroupGuid : APINULLGuid);
}

// An element in no group is not an error: the result is APINULLGuid with NoError.
GSErrCode ACAPI_ElementGroup_GetRootGroup(const API_Guid& elemGuid, API_Guid* rootGroupGuid)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_ElementGroup_GetRootGroup")) return failure;
    if (rootGroupGuid == nullptr) return APIERR_BADPARS;
    const Project& project = Host::GetProject();
    if (Host::Model::FindElement(project, elemGuid) == nullptr) return APIERR_BADID;
    *rootGroupGuid = APINULLGuid;
    // The group made last that holds the element, then up through its parents.
    const Host::Model::ElementGroup* group = nullptr;
    // Holds positions in project.groups, not guids. If the last one is group A with parent B, and
    // B has no parent, the climb ends at B.
    const std::vector<UIndex>& holding = HostImpl::GroupsHolding(project, elemGuid);
    if (!holding.empty()) group = &project.groups[holding.back()];
    while (group != nullptr && group->parent != APINULLGuid) group = HostImpl::FindGroupOf(project, group->parent);
    // A parent that cannot be found ends the climb with null, and the answer stays APINULLGuid.
    if (group != nullptr) *rootGroupGuid = group->guid;
    return NoError;
}

// The caller's list is replaced, not appended to, and is left alone when the call fails.
GSErrCode ACAPI_ElementGroup_GetAllGroupedElems(const API_Guid& groupGuid, GS::Array<API_Guid>* elemGuids)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_ElementGroup_GetAllGroupedElems")) return failure;
    if (elemGuids == nullptr) return APIERR_BADPARS;
    const Project& project = Host::GetProject();
    const Host::Model::ElementGroup* group = HostImpl::FindGroupOf(project, groupGuid);
    if (group == nullptr) return APIERR_BADID;
    // A group lists every element it holds, those of its nested groups included.
    *elemGuids = group->elements;
    return NoError;
}

namespace HostImpl {

// The new group's guid is not handed back. Unlike ACAPI_ElementGroup_Create this does not go
// through EnterHostCall; it starts at the write scope check.
GSErrCode GroupByTool(const GS::Array<API_Guid>& elements)
{
    return MakeGroup("ACAPI_Element_Tool", elements, nullptr, APINULLGuid);
}

}  // namespace HostImpl
