#pragma once
// The records every value travels in: a named value of an element, its typed content, how
// its number is shown, and the layers of an element's structure.
#include "API/APIGuid.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

#include <memory>

struct ValueContext;

// The host records a value came from, shared read-only by every copy of the value: a value is
// copied from rule to rule and element to element, the records are not.
using DefinitionRef = std::shared_ptr<const API_PropertyDefinition>;
using PropertyRef = std::shared_ptr<const API_Property>;

// Numbered like the host's variant types: 0 undefined, 1 integer, 2 real, 3 text, 4 boolean,
// 5 GUID (API_PropertyIntegerValueType ...).
using ParamValueType = Int32;

// How a number becomes text; the grammar of format texts is in FormatStrings.hpp.
struct FormatString {
    Int32 decimals = 3;
    GS::UniString formatText;  // as written, without its "."
    bool useRounded = false;   // "r": texts and comparisons use the rounded number
    Int32 roundStep = 0;       // above 0: printed numbers are rounded up to a multiple of it
    double factor = 1.0;       // metres to the shown unit
    bool trimZeros = true;
    bool isParsed = false;
    bool isEmpty = true;  // no format was given; consumers treat the record as no format
    bool writeRaw = false;  // "f": the property writer writes the unrounded number
    GS::UniString delimiter = DefaultDelimiter();  // only its first character is used

    static const GS::UniString& DefaultDelimiter()
    {
        static const GS::UniString comma(",");
        return comma;
    }
};

struct ParamValueData {
    ParamValueType type = 0;
    GS::UniString uniStringValue;
    Int32 intValue = 0;
    bool boolValue = false;
    double doubleValue = 0.0;  // rounded to the format where a converter rounds
    double rawDoubleValue = 0.0;
    API_Guid guidValue;
    bool isNumeric = false;
    bool hasRawDouble = false;
    bool hasFormula = false;  // the text holds expressions between "<" and ">"
    FormatString formatstring;
    // A slice of a GDL array (1-based, 0 = open end) and how its cells collapse into one value:
    // 1 sum and join the distinct texts in natural order, 2 sum and join in cell order,
    // 3 maximum, 4 minimum. Table-file sources keep their search columns here.
    Int32 arrayRowStart = 0;
    Int32 arrayRowEnd = 0;
    Int32 arrayColumnStart = 0;
    Int32 arrayColumnEnd = 0;
    Int32 arrayMode = 0;
};

struct ParamValue {
    ParamValueType type = 0;  // always the type of val
    GS::UniString rawName;    // the lower-case parameter key, also the dictionary key
    GS::UniString name;       // as the user or the host wrote it
    ParamValueData val;
    bool isValid = false;
    DefinitionRef definition;  // null: none; read through DefinitionOf
    PropertyRef property;      // as the host last returned it for this element; read through PropertyOf
    Int32 elemType = 0;
    Int32 ruleNumber = 0;  // story index of "Story:", error-correction level of "QRCode:"
    bool hasRuleNumber = false;
    // Material sources: how many layers (20 when the rule names none, -1 "all", -2 "unic");
    // table-file sources: the output column.
    Int16 layerCount = 0;
    Int16 fromType = 0;  // the source kind, ParamType (ParamKeys.hpp); 0 not yet known
    bool fromClassification = false;
    bool fromGDLparam = false;
    bool fromGDLdescription = false;
    bool fromProperty = false;
    bool fromMorph = false;
    bool fromInfo = false;
    bool fromGlob = false;
    bool fromIFCProperty = false;
    bool fromID = false;
    bool fromCoord = false;
    bool fromPropertyDefinition = false;
    bool fromMaterial = false;
    bool fromMaterialProperty = false;
    bool fromAttribElement = false;
    bool allLayers = false;
    bool fromElement = false;
    bool fromMEP = false;
    bool fromFile = false;
    bool fromStory = false;
    bool fromListData = false;
    bool isArray = false;
    bool toQRCode = false;
    bool arrayBoundsFromParams = false;
    bool resetToDefault = false;
    // An empty name written into a GDL attribute parameter sets index 0 (no attribute); without
    // it such a write is skipped, so a rule's empty source never wipes an attribute.
    bool clearsAttribute = false;
    // Queued unchanged, only so that the first element of a run keeps a target other elements
    // write too: never written.
    bool holdsTarget = false;
    // GDL arrays: keys of the parameters giving the slice bounds. Table files: the search
    // texts, the first one in columnEndText.
    GS::UniString rowStartText;
    GS::UniString rowEndText;
    GS::UniString columnStartText;
    GS::UniString columnEndText;
    API_Guid fromGuid;
};

// The value's definition and host property, an empty record when it has none.
const API_PropertyDefinition& DefinitionOf(const ParamValue& value);
const API_Property& PropertyOf(const ParamValue& value);
const API_Guid& DefinitionGuid(const ParamValue& value);
void SetDefinition(ParamValue& value, const API_PropertyDefinition& definition);
// Takes the property over; the value's definition becomes the property's own.
void SetProperty(ParamValue& value, API_Property property);

// Equality is decided by the right-hand value's type: integers, texts (case-sensitive),
// booleans and GUIDs exactly, reals tolerantly. Not symmetric: only a numeric text on the
// left is rounded, at its own format. An invalid value equals nothing.
bool operator==(const ParamValue& a, const ParamValue& b);
bool operator!=(const ParamValue& a, const ParamValue& b);

// Numbers are added, texts joined with ";"; type, flags, format and slice stay those of a.
ParamValueData SumParamValueData(const ParamValueData& a, const ParamValueData& b);

// Key and name from the definition's full name when either is empty (its group from the
// context's groups); some definitions have reserved keys.
void SetRawNameFromPropertyDefinition(const ValueContext& context, ParamValue& pvalue,
                                      const API_PropertyDefinition& definition);

// The fixed full name of a built-in building-material property; empty for any other GUID.
GS::UniString BuiltInPropertyName(const API_Guid& definitionGuid);
// Whether a definition's full name is made from its group's name: not for one without a group,
// a reserved "sync_name" one or a built-in building-material property.
bool IsNamedByGroup(const API_PropertyDefinition& definition);
// "Group/Name" of a definition, its group looked up in groups; the name alone for the reserved
// "sync_name" definitions, a fixed name for the built-in building-material properties.
// APIERR_BADID (text untouched) for a definition without a group; a group missing from groups
// leaves the text empty with 0 and a report line.
GSErrCode PropertyFullName(const GS::HashTable<API_Guid, API_PropertyGroup>& groups,
                           const API_PropertyDefinition& definition, GS::UniString& fullName);

// One layer of an element's structure.
struct ParamValueComposite {
    Int32 index = 0;  // building-material attribute index
    double thickness = 0.0;
    double minThickness = -1.0;  // -1.0: none
    double position = 0.0;       // orders the pieces of a profile
    Int16 structureType = 0;     // 2 core, 32 finish, 0 other
    Int32 number = 0;            // 1-based
    GS::UniString text;
    double area = 0.0;
    double areaSection = 0.0;
    double volume = 0.0;
    double length = 0.0;
    double width = 0.0;
    double factor = 1.0;
    double quantity = 0.0;
    GS::UniString unit;
    GS::UniString extraText;
    // The surface material a finish layer shows, once its building material is resolved.
    double surfaceMaterial = 0.0;
    GS::UniString surfaceMaterialName;
};

// The layers of one element for one material request.
struct ParamComposite {
    GS::UniString name;  // the request's template text
    GS::Array<ParamValueComposite> layers;
    Int32 structureType = 0;  // 0 basic, 1 composite, 2 profile
    bool flag = false;
    API_Guid elemGuid;
    Int32 elemType = 0;
    Int16 layerCount = 0;
    bool hasFormula = false;
    bool allLayers = false;
};

// An element's material layers by request key.
using ParamCompositeTable = GS::HashTable<GS::UniString, ParamComposite>;

// The values of one element by lower-case key.
using ParamDict = GS::HashTable<GS::UniString, ParamValue>;
// One dictionary per element.
using ParamDictByElement = GS::HashTable<API_Guid, ParamDict>;
