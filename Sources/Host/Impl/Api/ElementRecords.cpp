#include "API/ElementRecords.hpp"

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "Editing.hpp"
#include "Project.hpp"

namespace {

using Host::Model::Element;

bool IsCurtainWallPartType(API_ElemTypeID type)
{
    return type >= API_CurtainWallFrameID && type <= API_CurtainWallAccessoryID;
}

bool HasCurtainWallParts(const Element& curtainWall)
{
    for (const auto& entry : Host::GetProject().elements)
        if (entry.value.owner == curtainWall.guid && IsCurtainWallPartType(entry.value.type)) return true;
    return false;
}

API_SectElemType SectElemOf(const Element& sectElem)
{
    API_SectElemType record;
    record.parentGuid = sectElem.owner;
    if (const Element* parent = Host::Model::FindElement(Host::GetProject(), sectElem.owner))
        record.parentType = API_ElemType(parent->type, parent->variation);
    return record;
}

// The part of the record that belongs to the element's type.
void FillTypePart(const Element& e, API_Element& record)
{
    const API_Elem_Head& head = record.header;
    const Host::Model::ElementPart& part = e.part;
    switch (e.type) {
        case API_CurtainWallID: record.curtainWall.hasNoParts = !HasCurtainWallParts(e); break;
        case API_CurtainWallFrameID: record.cwFrame = {head, e.owner, part.built, part.merged, part.frameKind}; break;
        case API_CurtainWallPanelID: record.cwPanel = {head, e.owner, part.object, part.built, part.merged}; break;
        case API_CurtainWallJunctionID: record.cwJunction = {head, e.owner, part.object, part.built}; break;
        case API_CurtainWallAccessoryID: record.cwAccessory = {head, e.owner, part.object, part.built}; break;
        case API_SectElemID: record.sectElem = SectElemOf(e); break;
        default: break;
    }
}

}  // namespace

GSErrCode ACAPI_Element_Get(API_Element* element)
{
    if (element == nullptr) return APIERR_BADPARS;
    const API_Guid guid = element->header.guid;
    *element = API_Element();
    element->header.guid = guid;
    const GSErrCode err = ACAPI_Element_GetHeader(&element->header);
    if (err != NoError) return err;
    FillTypePart(*Host::Model::FindElement(Host::GetProject(), guid), *element);
    return NoError;
}

GSErrCode ACAPI_Element_SearchElementByCoord(const API_Coord3D* coord, API_ElemFilterFlags filterBits,
                                             double /*height*/, API_Elem_Head* element)
{
    if (coord == nullptr || element == nullptr) return APIERR_BADPARS;
    const API_ElemType wanted = element->type;
    const API_Coord point{coord->x, coord->y};
    const Host::Model::Project& project = Host::GetProject();
    for (const auto& entry : project.elements) {
        const Element& e = entry.value;
        if (e.type != wanted.typeID) continue;
        if (!HostImpl::PassesFilter(project, e, filterBits, wanted.variationID)) continue;
        if (!HostImpl::PolygonContains(e, point) && !HostImpl::IsNearPosition(e, point)) continue;
        API_Elem_Head head;
        head.guid = e.guid;
        const GSErrCode err = ACAPI_Element_GetHeader(&head);
        if (err != NoError) return err;
        *element = head;
        return NoError;
    }
    return APIERR_BADID;
}

GSErrCode ACAPI_Element_IsCWPanelDegenerate(const API_Guid& panelGuid, bool* isDegenerate)
{
    if (isDegenerate == nullptr) return APIERR_BADPARS;
    const Element* panel = Host::Model::FindElement(Host::GetProject(), panelGuid);
    if (panel == nullptr) return APIERR_BADID;
    if (panel->type != API_CurtainWallPanelID) return APIERR_BADELEMENTTYPE;
    *isDegenerate = panel->part.degenerate;
    return NoError;
}
