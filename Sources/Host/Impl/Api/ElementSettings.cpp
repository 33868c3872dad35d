// The settings elements are placed from: the tools' defaults and the favourites.
#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "API/Properties.hpp"
#include "Api/ElementSegments.hpp"
#include "Api/ElementSettings.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "PropertyValues.hpp"

namespace {

using Host::Model::Element;

// Callers that pass just a type get the generic variation's settings. The classification and
// property queries below do so, even when the type they are given names another variation.
Element DefaultsOf(API_ElemTypeID type, API_ElemVariationID variation = APIVarId_Generic)
{
    return Host::Model::DefaultElementOf(Host::GetProject(), type, variation);
}

// Each pair holds the classification system's GUID first and the item's second, the order in which
// ACAPI_Favorite_Create checks them and WholeFavorite stores them.
GS::Array<GS::Pair<API_Guid, API_Guid>> ItemPairsOf(const Element& settings)
{
    GS::Array<GS::Pair<API_Guid, API_Guid>> pairs;
    for (const auto& entry : settings.classification) pairs.Push({entry.key, entry.value});
    return pairs;
}

// A favourite or tool setting of an object carries its library part's whole parameter list, with
// the values the setting stores in place of the part's own.
GS::Array<API_AddParType> SettingsParameters(const Element& settings)
{
    const Host::Model::Project& project = Host::GetProject();
    const Host::Model::LibraryPart* part = nullptr;
    // The library part is matched by its exact name. The loop doesn't stop at a match, so of
    // several parts with one name the last is used.
    for (const Host::Model::LibraryPart& candidate : project.library.parts)
        if (!settings.libraryPart.IsEmpty() && candidate.name == settings.libraryPart) part = &candidate;
    // Without a library part there is no list to complete, and the stored parameters are the whole
    // answer.
    if (part == nullptr) return settings.gdlParameters;
    // A copy, so that the stored values laid over it below don't reach the project's library.
    GS::Array<API_AddParType> params = part->parameters;
    for (const API_AddParType& own : settings.gdlParameters) {
        bool replaced = false;
        for (API_AddParType& param : params) {
            // Parameter names match regardless of case. The stored record then replaces the part's
            // record as a whole, with its own spelling of the name.
            if (param.name.ToLowerCase() != own.name.ToLowerCase()) continue;
            param = own;
            replaced = true;
        }
        // A stored parameter the part doesn't have is kept at the end. A part with A and B and
        // settings with b and C give A, b, C.
        if (!replaced) params.Push(own);
    }
    return params;
}

// The memo of settings: the GDL parameters; for a beam also its segments, holes, cuts and one
// scheme per segment, the segments sharing the length equally as a model beam's do.
API_ElementMemo SettingsMemo(const Element& settings)
{
    API_ElementMemo memo;
    memo.params = SettingsParameters(settings);
    if (settings.type != API_BeamID) return memo;
    for (const Element& segment : settings.segments) {
        API_Elem_Head head;
        // The settings have no placed segments to take a head from, so each segment gets one made
        // here, with the layer and story of the beam's settings.
        head.type = API_ElemType(API_BeamSegmentID);
        head.layer = settings.layer;
        head.floorInd = settings.story;
        memo.beamSegments.Push(HostImpl::BeamSegmentOf(segment, head));
    }
    const Host::Model::Construction& c = settings.construction;
    for (const Host::Model::BeamHole& hole : c.holes)
        memo.beamHoles.Push(API_Beam_Hole{hole.type, hole.centerX, hole.centerZ, hole.width, hole.height});
    for (const Host::Model::EndCut& cut : c.endCuts)
        memo.assemblySegmentCuts.Push(API_AssemblySegmentCutData{cut.type, cut.angle});
    const USize count = settings.segments.GetSize();
    // Each share is 1.0 / count, so four segments get 0.25 each and together make up the whole
    // length. With no segments the loop doesn't run and the division is never reached.
    for (USize i = 0; i < count; ++i)
        memo.assemblySegmentSchemes.Push(
            API_AssemblySegmentSchemeData{APIAssemblySegment_Proportional, 0.0, 1.0 / count});
    return memo;
}

// The whole record set for the type: its own variation's, else the generic one.
const Host::Model::RecordSettings* RecordDefaultsOf(API_ElemTypeID type, API_ElemVariationID variation)
{
    const Host::Model::RecordSettings* generic = nullptr;
    for (const auto& settings : Host::GetProject().recordDefaults) {
        const API_ElemType& own = settings->element.header.type;
        if (own.typeID != type) continue;
        // An exact variation ends the search at once. The generic record is just remembered, since
        // the exact one may still follow it in the list.
        if (own.variationID == variation) return settings.get();
        if (own.variationID == APIVarId_Generic) generic = settings.get();
    }
    // Null when neither was found, which tells ACAPI_Element_GetDefaults to build the record from
    // the tool's settings instead.
    return generic;
}

}  // namespace

// The element is input as well as output: its header's type and variation choose the settings. A
// record stored whole by SetDefaultsRecord wins over one built from the tool's settings, and the
// memo is filled from the same source as the element. A null memo means the caller doesn't want
// one.
GSErrCode ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetDefaults")) return failure;
    if (element == nullptr) return APIERR_BADPARS;
    const API_ElemTypeID type = element->header.type.typeID;
    if (Host::Model::ElemTypeKey(type) == nullptr) return APIERR_BADELEMENTTYPE;
    // Copied before the element is overwritten. The record found may be the generic one, and the
    // caller must still get back the variation it asked for.
    const API_ElemType asked = element->header.type;
    if (const Host::Model::RecordSettings* whole = RecordDefaultsOf(type, asked.variationID)) {
        *element = whole->element;
        element->header.type = asked;
        // Defaults belong to no placed element, so the header must not name one.
        element->header.guid = API_Guid();
        if (memo != nullptr) *memo = whole->memo;
        return NoError;
    }
    const Element settings = DefaultsOf(type, asked.variationID);
    *element = HostImpl::SettingsRecord(settings);
    if (memo != nullptr) *memo = SettingsMemo(settings);
    return NoError;
}

// Just the type in the header is read, so the element needn't exist in the project. The pairs are
// cleared before anything can fail, and a failed call therefore leaves an empty list.
GSErrCode ACAPI_Element_GetClassificationItemsDefault(const API_Element& element,
                                                      GS::Array<GS::Pair<API_Guid, API_Guid>>& systemItemPairs)
{
    systemItemPairs.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetClassificationItemsDefault"))
        return failure;
    const API_ElemTypeID type = element.header.type.typeID;
    if (Host::Model::ElemTypeKey(type) == nullptr) return APIERR_BADELEMENTTYPE;
    systemItemPairs = ItemPairsOf(DefaultsOf(type));
    return NoError;
}

// Definitions are chosen by the classification that the type's generic settings carry. As above,
// the output is cleared before the first check.
GSErrCode ACAPI_Element_GetPropertyDefinitionsOfDefaultElem(const API_ElemType& type,
                                                            API_PropertyDefinitionFilter filter,
                                                            GS::Array<API_PropertyDefinition>& propertyDefinitions)
{
    propertyDefinitions.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetPropertyDefinitionsOfDefaultElem"))
        return failure;
    if (Host::Model::ElemTypeKey(type.typeID) == nullptr) return APIERR_BADELEMENTTYPE;
    const Element settings = DefaultsOf(type.typeID);
    return HostImpl::AvailableDefinitions(&settings, filter, propertyDefinitions);
}

// The name is the input. The element is filled on each success, while memo, folder,
// classifications and properties are filled just where the caller has provided them. An unknown
// name gives APIERR_BADNAME and leaves the rest of the favourite untouched.
GSErrCode ACAPI_Favorite_Get(API_Favorite* favorite)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Favorite_Get")) return failure;
    if (favorite == nullptr) return APIERR_BADPARS;
    const Host::Model::Project& project = Host::GetProject();
    const Host::Model::Favorite* found = Host::Model::FindFavorite(project, favorite->name);
    if (found == nullptr) return APIERR_BADNAME;
    const Element& settings = found->settings;
    // A favourite made from a whole record gives that record back as it was stored. Others have
    // their element and memo built from the settings. Classifications and properties come from the
    // settings in both cases, which is why WholeFavorite also copies the classifications there.
    if (found->record) {
        favorite->element = found->record->element;
        if (favorite->memo) *favorite->memo = found->record->memo;
    } else {
        favorite->element = HostImpl::SettingsRecord(settings);
        if (favorite->memo) *favorite->memo = SettingsMemo(settings);
    }
    if (favorite->folder) {
        // The folder is given as a list of at most one name. An empty list means that the
        // favourite lies in no folder.
        favorite->folder->Clear();
        if (!found->folder.IsEmpty()) favorite->folder->Push(found->folder);
    }
    if (favorite->classifications) *favorite->classifications = ItemPairsOf(settings);
    if (favorite->properties) {
        favorite->properties->Clear();
        // Every user property the favourite's classification makes available, with its stored
        // value or the default, in the project's order of definitions.
        GS::Array<API_PropertyDefinition> available;
        HostImpl::AvailableDefinitions(&settings, API_PropertyDefinitionFilter_UserDefined, available);
        for (const API_PropertyDefinition& definition : available) {
            const Host::Model::PropertyDefinition* model = project.propertyDefinitions.GetPtr(definition.guid);
            if (model == nullptr) continue;
            favorite->properties->Push(
                HostImpl::PropertyWithValue(project, *model, settings.properties.GetPtr(definition.guid)));
        }
    }
    return NoError;
}
