/*
 * Asks the host for all IFC properties of one element and copies the requested ones into the
 * caller's dictionary. ParamDictGetIFCValues forms two lower-case keys per property, one with its
 * set name and one without, and Fill writes the converted value where such a key was requested.
 * Both share the set of keys already met, which makes the first property of a name win and lets
 * the loop end early.
 */
#include "IfcReader.hpp"

#include "API/ErrorCodes.hpp"
#include "API/IFC.hpp"
#include "Definitions.hpp"
#include "GS/HashSet.hpp"
#include "ParamConvertHost.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

// Only the name is lowered, so requested keys must be in lower case: set "Abc" and property
// "Width" give "{@ifc:abc/width}".
GS::UniString IfcKey(const GS::UniString& name) { return ParamPrefix::Ifc + name.ToLowerCase() + Text::CloseBrace; }

// Converts into the entry under key unless an earlier property already filled it.
void Fill(const ValueContext& context, const GS::UniString& key, const API_IFCProperty& property,
          ParamDict& kindValues, GS::HashSet<GS::UniString>& matched, bool& replaced)
{
    ParamValue* entry = kindValues.GetPtr(key);
    if (entry == nullptr || matched.Contains(key)) return;
    // Marked before the conversion: a first property that fails to convert still keeps later ones
    // of that name out, and its entry stays as it was.
    matched.Add(key);
    ParamValue converted;
    if (ConvertToParamValue(context, converted, property)) {
        *entry = converted;
        replaced = true;
    }
}

}  // namespace

bool ParamDictGetIFCValues(const API_Guid& elemGuid, ParamDict& kindValues)
{
    if (kindValues.IsEmpty()) return false;
    GS::Array<API_IFCProperty> properties;
    const GSErrCode err = ACAPI_Element_GetIFCProperties(elemGuid, false, &properties);
    if (err != NoError) {
        report_error("ParamDictGetIFCValues", "ACAPI_Element_GetIFCProperties", err, elemGuid);
        return false;
    }
    // Each requested key counts once, so a name repeated across sets cannot use up the count
    // that another key needs.
    const USize requested = kindValues.GetSize();
    GS::HashSet<GS::UniString> matched;
    bool replaced = false;
    const ValueContext context = GetValueContext();
    for (const API_IFCProperty& property : properties) {
        const API_IFCPropertyHead& head = property.head;
        const GS::UniString fullName = head.propertySetName + Text::Slash + head.propertyName;
        Fill(context, IfcKey(fullName), property, kindValues, matched, replaced);
        Fill(context, IfcKey(head.propertyName), property, kindValues, matched, replaced);
        if (matched.GetSize() >= requested) break;
    }
    return replaced;
}
