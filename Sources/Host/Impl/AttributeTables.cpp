// The attribute tables besides layers: line types, fills, composites, surfaces, profiles and
// building materials.
#include "API/ErrorCodes.hpp"
#include "ProjectModel.hpp"

namespace Host {
namespace Model {

namespace {

// The part of equality all these tables share: index, name and GUID must all agree.
template <class T>
bool SameHead(const T& a, const T& b)
{
    return a.index == b.index && a.name == b.name && a.guid == b.guid;
}

// Returns a pointer into the table itself, null when no entry has the index. It holds only as long
// as the table is not changed; with duplicates the first entry wins.
template <class T>
const T* ByIndex(const GS::Array<T>& table, API_AttributeIndex index)
{
    for (const T& attribute : table)
        if (attribute.index == index) return &attribute;
    return nullptr;
}

// Names must match exactly as GS::UniString compares them; the first match wins here too.
template <class T>
const T* ByName(const GS::Array<T>& table, const GS::UniString& name)
{
    for (const T& attribute : table)
        if (attribute.name == name) return &attribute;
    return nullptr;
}

template <class T>
bool HasGuid(const GS::Array<T>& table, const API_Guid& guid)
{
    for (const T& attribute : table)
        if (attribute.guid == guid) return true;
    return false;
}

// Index 0 means "search by name"; any other index decides alone and the name is ignored. So index
// 3 with a wrong name still finds entry 3. The error tells which key failed, and err is written on
// failure only, so callers start it at NoError.
template <class T>
const T* Lookup(const GS::Array<T>& table, const API_Attr_Head& head, GSErrCode* err)
{
    const T* found = head.index == 0 ? ByName(table, head.name) : ByIndex(table, head.index);
    if (found == nullptr) *err = head.index == 0 ? APIERR_BADNAME : APIERR_BADINDEX;
    return found;
}

// Completes the caller's header from the entry that its index or name finds. On failure the header
// stays as it came, and typeID is never touched, so the switch in GetOtherAttribute is not
// affected.
template <class T>
GSErrCode FillHead(const GS::Array<T>& table, API_Attribute& attribute)
{
    GSErrCode err = NoError;
    const T* found = Lookup(table, attribute.header, &err);
    if (found == nullptr) return err;
    attribute.header.index = found->index;
    attribute.header.name = found->name;
    attribute.header.guid = found->guid;
    // The tables' flags are not consulted: a found attribute reports none set.
    attribute.header.flags = 0;
    return NoError;
}

}  // namespace

bool LineType::operator==(const LineType& o) const { return SameHead(*this, o); }
bool Fill::operator==(const Fill& o) const { return SameHead(*this, o); }
// Skins take part in the comparison, so a change to one layer of the build-up makes the composites
// differ even under the same head.
bool Composite::operator==(const Composite& o) const
{
    return SameHead(*this, o) && usage == o.usage && skins == o.skins;
}
bool Surface::operator==(const Surface& o) const { return SameHead(*this, o); }
bool Profile::operator==(const Profile& o) const { return SameHead(*this, o); }

// Compares the data beyond the head as well, including classification and properties, which
// GetOtherAttribute does not hand out.
bool BuildingMaterial::operator==(const BuildingMaterial& o) const
{
    return SameHead(*this, o) && id == o.id && description == o.description && manufacturer == o.manufacturer &&
           density == o.density && cutFill == o.cutFill && surface == o.surface && classification == o.classification &&
           properties == o.properties;
}

// True as soon as one of these six tables holds the GUID.
bool IsAttributeGuidUsed(const Project& project, const API_Guid& guid)
{
    return HasGuid(project.lineTypes, guid) || HasGuid(project.fills, guid) || HasGuid(project.composites, guid) ||
           HasGuid(project.surfaces, guid) || HasGuid(project.profiles, guid) ||
           HasGuid(project.buildingMaterials, guid);
}

const Fill* FindFill(const Project& project, API_AttributeIndex index) { return ByIndex(project.fills, index); }

const BuildingMaterial* FindBuildingMaterial(const Project& project, API_AttributeIndex index)
{
    return ByIndex(project.buildingMaterials, index);
}

// Fills the attribute for the type and key in its header. Plain types get their head alone;
// composites and building materials get their own data too. A type without a case here is refused
// with APIERR_BADPARS.
GSErrCode GetOtherAttribute(const Project& project, API_Attribute& attribute)
{
    switch (attribute.header.typeID) {
        case API_LinetypeID: return FillHead(project.lineTypes, attribute);
        case API_FilltypeID: return FillHead(project.fills, attribute);
        case API_CompWallID: {
            const GSErrCode err = FillHead(project.composites, attribute);
            if (err != NoError) return err;
            // FillHead has just written the found entry's index, so this lookup succeeds even when
            // the caller searched by name with index 0.
            const Composite* found = ByIndex(project.composites, attribute.header.index);
            attribute.compWall.flagBits = found->usage;
            attribute.compWall.nComps = static_cast<Int16>(found->skins.GetSize());
            // Reset first because the caller's struct may hold an old sum. Skins of 0.1, 0.2 and
            // 0.05 add up to 0.35.
            attribute.compWall.totalThick = 0.0;
            for (const Skin& skin : found->skins) attribute.compWall.totalThick += skin.thickness;
            return NoError;
        }
        case API_MaterialID: return FillHead(project.surfaces, attribute);
        case API_ProfileID: return FillHead(project.profiles, attribute);
        case API_MEPSystemID: return FillHead(project.mep.systems, attribute);
        case API_BuildingMaterialID: {
            GSErrCode err = NoError;
            // Looked up here because the entry itself is needed below, and FillHead returns only
            // an error code.
            const BuildingMaterial* found = Lookup(project.buildingMaterials, attribute.header, &err);
            if (found == nullptr) return err;
            // Its result can be dropped: the header is still unchanged, so it repeats the search
            // that has just succeeded.
            FillHead(project.buildingMaterials, attribute);
            API_BuildingMaterialType& part = attribute.buildingMaterial;
            part.id = found->id;
            part.description = found->description;
            part.manufacturer = found->manufacturer;
            part.density = found->density;
            part.cutFill = found->cutFill;
            // The material's surface index goes out under the name cutMaterial.
            part.cutMaterial = found->surface;
            return NoError;
        }
        default: return APIERR_BADPARS;
    }
}

}  // namespace Model
}  // namespace Host
