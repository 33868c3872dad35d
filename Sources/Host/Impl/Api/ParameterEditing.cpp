// The editing of an element's GDL parameters and its parameter script.
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "API/ErrorCodes.hpp"
#include "API/LibraryParts.hpp"
#include "HostCallState.hpp"
#include "HostLibraryParts.hpp"
#include "HostState.hpp"
#include "ParScriptEffect.hpp"
#include "LibraryPartsImpl.hpp"
#include "Project.hpp"

namespace {

// Curtain-wall panels, junctions and accessories are drawn by the object they carry.
bool CarriesParameters(const Host::Model::Element& element)
{
    // Any one of the three is enough, so an element with parameters of its own qualifies even
    // without a library part.
    return !element.libraryPart.IsEmpty() || !element.gdlParameters.IsEmpty() || element.part.object != APINULLGuid;
}

// Types that ChangeAParameter refuses to set.
bool HoldsNoValue(API_AddParID type)
{
    return type == APIParT_Separator || type == APIParT_Title || type == APIParT_Dictionary;
}

// These types share the floating-point field with real ones, so the type alone does not keep
// fractions out; the caller has to check.
bool TakesWholeNumber(API_AddParID type)
{
    switch (type) {
        case APIParT_Integer:
        case APIParT_LightSw:
        case APIParT_LineTyp:
        case APIParT_Mater:
        case APIParT_FillPat:
        case APIParT_PenCol:
        case APIParT_Boolean:
        case APIParT_BuildingMaterial:
        case APIParT_Profile: return true;
        default: return false;
    }
}

// GDL names ignore case.
UIndex ParameterPosition(const GS::Array<API_AddParType>& params, const GS::UniString& name)
{
    // Lowered once here, while each candidate is lowered in the loop. The first match wins, and
    // GS::MaxUIndex means there is none.
    const GS::UniString lower = name.ToLowerCase();
    for (UIndex i = 0; i < params.GetSize(); ++i)
        if (params[i].name.ToLowerCase() == lower) return i;
    return GS::MaxUIndex;
}

const GS::Array<API_AddParType>* PartDefaultsOf(const Host::Model::Project& project,
                                                const Host::Model::Element& element)
{
    // The part index counts from 1 and anything below that means no part, hence the subtraction on
    // access.
    const Int32 index = Host::Model::FindLibraryPartIndex(project, element.libraryPart);
    return index > 0 ? &project.library.parts[index - 1].parameters : nullptr;
}

// False when there is no part or the part lacks the name; the parameter then counts as the
// element's own.
bool HoldsPartDefault(const GS::Array<API_AddParType>* defaults, const API_AddParType& parameter)
{
    if (defaults == nullptr) return false;
    const UIndex at = ParameterPosition(*defaults, parameter.name);
    return at != GS::MaxUIndex && (*defaults)[at] == parameter;
}

}  // namespace

namespace HostImpl {

// Gives each parameter its zero-based position, which a later change has to quote along with the
// name.
void NumberParameters(GS::Array<API_AddParType>& params)
{
    for (UIndex i = 0; i < params.GetSize(); ++i) params[i].index = static_cast<Int32>(i);
}

bool IsValidParameterList(const GS::Array<API_AddParType>& params)
{
    std::unordered_set<GS::UniString> names;
    for (const API_AddParType& p : params) {
        // A range test, so it relies on APIParT_Integer and APIParT_Dictionary being the lowest
        // and highest type values.
        if (p.typeID < APIParT_Integer || p.typeID > APIParT_Dictionary) return false;
        if (p.name.IsEmpty() || p.name.GetLength() > API_NameLen) return false;
        // The insertion fails for a name already seen. Names are lowered first, so "Width" and
        // "WIDTH" count as duplicates.
        if (!names.insert(p.name.ToLowerCase()).second) return false;
        // Dimensions and cell counts are checked for arrays alone; a plain parameter is done here.
        if (p.typeMod != API_ParArray) continue;
        // Has to precede the casts below, which would turn a negative dimension into a huge count.
        if (p.dim1 < 0 || p.dim2 < 0) return false;
        // A 2 by 3 array must hold exactly 6 values; a zero dimension calls for an empty one.
        const USize cells = static_cast<USize>(p.dim1) * static_cast<USize>(p.dim2);
        const USize held = p.typeID == APIParT_CString ? p.value.uStrArray.GetSize() : p.value.realArray.GetSize();
        if (held != cells) return false;
    }
    return true;
}

// The element's own parameters come first and override the part's; the part then supplies those
// the element does not name.
GS::Array<API_AddParType> ParametersOf(const Host::Model::Project& project, const Host::Model::Element& element)
{
    GS::Array<API_AddParType> params = element.gdlParameters;
    const GS::Array<API_AddParType>* defaults = PartDefaultsOf(project, element);
    if (defaults == nullptr) return params;
    // Searches the element's own list rather than the growing result, so the part's additions are
    // not compared with each other.
    for (const API_AddParType& parameter : *defaults)
        if (ParameterPosition(element.gdlParameters, parameter.name) == GS::MaxUIndex) params.Push(parameter);
    return params;
}

bool StoreElementParameters(const GS::Array<API_AddParType>& params, Host::Model::Element& element)
{
    // Checked before the element is touched, so a refused list leaves it as it was.
    if (!IsValidParameterList(params)) return false;
    const GS::Array<API_AddParType>* defaults = PartDefaultsOf(Host::GetProject(), element);
    GS::Array<API_AddParType> own;
    for (const API_AddParType& parameter : params) {
        // Kept out so that a written project lists only what differs from the part.
        if (ParameterPosition(element.gdlParameters, parameter.name) == GS::MaxUIndex &&
            HoldsPartDefault(defaults, parameter))
            continue;
        own.Push(parameter);
        // Positions belong to an editing session and are given anew on opening, so the stored copy
        // carries 0.
        own.GetLast().index = 0;
    }
    // Replaces the whole list: a parameter of the element that is not in the given list is
    // dropped.
    element.gdlParameters = own;
    return true;
}

}  // namespace HostImpl

GSErrCode ACAPI_LibraryPart_OpenParameters(API_ParamOwnerType* paramOwner)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_LibraryPart_OpenParameters")) return failure;
    if (paramOwner == nullptr) return APIERR_BADPARS;
    HostImpl::ParameterEditing& editing = HostImpl::State().parameterEditing;
    // One session at a time: a second opening fails until the first is closed, even for the same
    // element.
    if (editing.open) return APIERR_GENERAL;
    const Host::Model::Element* element = Host::Model::FindElement(std::as_const(Host::GetProject()), paramOwner->guid);
    if (element == nullptr) return APIERR_BADID;
    if (!CarriesParameters(*element)) return APIERR_BADELEMENTTYPE;
    editing.open = true;
    editing.owner = element->guid;
    // A merged copy, so changes made in the session stay there and do not reach the element.
    editing.params = HostImpl::ParametersOf(Host::GetProject(), *element);
    HostImpl::NumberParameters(editing.params);
    return NoError;
}

GSErrCode ACAPI_LibraryPart_GetActParameters(API_GetParamsType* theParams)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_LibraryPart_GetActParameters")) return failure;
    if (theParams == nullptr) return APIERR_BADPARS;
    const HostImpl::ParameterEditing& editing = HostImpl::State().parameterEditing;
    if (!editing.open) return APIERR_GENERAL;
    theParams->params = editing.params;
    return NoError;
}

GSErrCode ACAPI_LibraryPart_ChangeAParameter(API_ChangeParamType* changeParamType)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_LibraryPart_ChangeAParameter")) return failure;
    if (changeParamType == nullptr) return APIERR_BADPARS;
    HostImpl::ParameterEditing& editing = HostImpl::State().parameterEditing;
    if (!editing.open) return APIERR_GENERAL;
    // A name that fills the whole buffer has no terminator and is refused before it is read as a C
    // string.
    const std::size_t length = strnlen(changeParamType->name, sizeof(changeParamType->name));
    if (length == sizeof(changeParamType->name)) return APIERR_BADPARS;
    const UIndex at = ParameterPosition(editing.params, GS::UniString(changeParamType->name));
    if (at == GS::MaxUIndex) return APIERR_BADPARS;
    API_AddParType* parameter = &editing.params[at];
    // Name and index must point at the same parameter, which catches a caller holding an outdated
    // index.
    if (parameter->index != changeParamType->index) return APIERR_BADPARS;
    if (parameter->typeMod == API_ParArray || HoldsNoValue(parameter->typeID)) return APIERR_BADPARS;
    if (parameter->typeID == APIParT_CString) {
        parameter->value.uStr = changeParamType->uStrValue;
        return NoError;
    }
    const double value = changeParamType->realValue;
    // Has to come before the whole-number test, which infinity would pass because it equals its
    // own floor.
    if (!std::isfinite(value)) return APIERR_BADPARS;
    // For a whole-number type 3.0 is accepted and 2.5 refused, not rounded.
    if (TakesWholeNumber(parameter->typeID) && value != std::floor(value)) return APIERR_BADPARS;
    parameter->value.real = value;
    return NoError;
}

GSErrCode ACAPI_LibraryPart_CloseParameters()
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_LibraryPart_CloseParameters")) return failure;
    HostImpl::ParameterEditing& editing = HostImpl::State().parameterEditing;
    if (!editing.open) return APIERR_GENERAL;
    // Assigning a fresh object drops the owner and the edited list along with the open mark;
    // nothing is written to the element.
    editing = HostImpl::ParameterEditing();
    return NoError;
}

GSErrCode ACAPI_LibraryManagement_RunGDLParScript(const API_Elem_Head* elemHead, UInt32 /*flags*/)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_LibraryManagement_RunGDLParScript")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_LibraryManagement_RunGDLParScript"); err != NoError)
        return err;
    if (elemHead == nullptr) return APIERR_BADPARS;
    const Host::Model::Element* element = Host::Model::FindElement(std::as_const(Host::GetProject()), elemHead->guid);
    if (element == nullptr) return APIERR_BADID;
    if (!CarriesParameters(*element)) return APIERR_BADELEMENTTYPE;
    // Recorded before the effect is applied, so a run whose effect fails is listed too.
    HostImpl::State().parameterScriptRuns.push_back(element->guid);
    return HostImpl::ApplyParScriptEffect(element->guid);
}

namespace Host {

std::vector<API_Guid> GetParameterScriptRuns() { return HostImpl::State().parameterScriptRuns; }

bool IsParameterEditingOpen() { return HostImpl::State().parameterEditing.open; }

}  // namespace Host
