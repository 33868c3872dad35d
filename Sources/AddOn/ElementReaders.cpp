/*
 * Reads one element's properties, ID, flags, story figures and morph dimensions into ParamDict
 * entries, and picks the quantity of a composite layer by its unit. For properties, ID, flags and
 * stories the dictionary is also the request: entries placed there beforehand say what is wanted,
 * and the readers fill or replace them. Definitions, stories and unit words come from the shared
 * PropertyCache, which is filled on demand. ReadStory may take its story index from another entry,
 * so the reader that fills that entry has to run first.
 */
#include "ElementReaders.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "ClassificationFunc.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "ParamConvertHost.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "PropertyDefinitions.hpp"
#include "Reporter.hpp"
#include "SyncRules.hpp"

namespace {

constexpr UInt64 MorphMemoMask = 0x3fffffffbfffffffULL;

void TakeClassificationItem(ParamValue& value)
{
    if (!value.fromClassification || value.val.uniStringValue.IsEmpty() || !EnsureClassificationCache()) return;
    GS::UniString itemKey = value.val.uniStringValue;
    itemKey.SetToLowerCase();
    const API_Guid item = GetClassificationItemGuid(value.name, itemKey);
    if (item != APINULLGuid && value.val.guidValue == APINULLGuid) value.val.guidValue = item;
}

// The story index an entry's text names: another entry's integer, whole real or short text.
bool StoryIndexFromEntry(const ParamDict& dict, const GS::UniString& rawKey, Int32& index)
{
    const ParamValue* source = dict.GetPtr(rawKey);
    // An entry that has not been read yet cannot supply an index. This also stops a story entry
    // that names itself, because ReadStory marks it invalid before coming here.
    if (source == nullptr || !source->isValid) return false;
    // A list or a choice among options does not yield one index, so only single-valued properties
    // are accepted.
    if (source->fromPropertyDefinition && DefinitionOf(*source).collectionType != API_PropertySingleCollectionType)
        return false;
    const ParamValueData& v = source->val;
    switch (v.type) {
        // No range test is made here; ReadStory makes it before narrowing the index to short.
        case API_PropertyIntegerValueType: index = v.intValue; return true;
        case API_PropertyRealValueType: {
            const double real = v.hasRawDouble ? v.rawDoubleValue : v.doubleValue;
            // The range is tested before the cast because converting an out-of-range double to an
            // integer is undefined. 2.0 gives 2, while 2.5, 40000 and NaN are refused rather than
            // cut.
            if (!std::isfinite(real) || real != std::floor(real) || real < -32768.0 || real > 32767.0) return false;
            index = static_cast<Int32>(real);
            return true;
        }
        case API_PropertyStringValueType: {
            Int16 number = 0;
            if (!UniStringToShort(v.uniStringValue, number)) return false;
            index = number;
            return true;
        }
        default: return false;
    }
}

// Compares the index held in each story, since floorInd is a host index. Lookups by a given number
// in ReadStory go by the table's key instead.
const Story* StoryOfIndex(const PropertyCache& cache, short storyIndex)
{
    for (const auto& entry : cache.stories)
        if (entry.value.index == storyIndex) return &entry.value;
    return nullptr;
}

// Drops everything finer than a millimetre: 1.2344 becomes 1.234.
double MetresByMM(double metres) { return DoubleM2IntMM(metres) / 1000.0; }

}  // namespace

bool ParamDictGetPropertyValues(const API_Guid& elemGuid, ParamDict& dict,
                                const GS::Array<API_PropertyDefinition>& definitions)
{
    // An empty dictionary requests nothing, so the host call is spared.
    if (dict.IsEmpty() || definitions.IsEmpty()) return false;
    GS::Array<API_Property> properties;
    const GSErrCode err = ACAPI_Element_GetPropertyValues(elemGuid, definitions, properties);
    if (err != NoError) {
        report_error("ParamDictGetPropertyValues", "ACAPI_Element_GetPropertyValues", err, elemGuid);
        return false;
    }
    return AddPropertyValuesToParamDict(dict, std::move(properties), elemGuid);
}

bool AddPropertyValuesToParamDict(ParamDict& dict, const GS::Array<API_Property>& properties,
                                  const API_Guid& elemGuid)
{
    // The other overload moves the content out of the properties, so it is given a copy and the
    // caller's array stays intact.
    return AddPropertyValuesToParamDict(dict, GS::Array<API_Property>(properties), elemGuid);
}

bool AddPropertyValuesToParamDict(ParamDict& dict, GS::Array<API_Property>&& properties, const API_Guid& elemGuid)
{
    bool put = false;
    const ValueContext context = GetPropertyValueContext();
    for (API_Property& property : properties) {
        ParamValue value;
        // Yields a prepared record with its key, or null, in which case the key is taken from
        // value.rawName. Either way the key is known before any content is converted, so
        // properties nobody asked for are dropped cheaply.
        const PreparedProperty* prepared = PrepareProperty(context, property.definition, value);
        const GS::UniString& askedKey = prepared != nullptr ? prepared->key : value.rawName;
        const ParamValue* requested = dict.GetPtr(askedKey);
        // A property without an entry of its own still goes on when its base key is known. It then
        // has no request to inherit from and is filed as a new entry.
        if (requested == nullptr && !ParamDictHasBaseKey(dict, askedKey)) continue;
        if (prepared != nullptr) TakePrepared(value, *prepared);
        // The format a rule asked for survives the conversion, unless the description fixes one.
        const bool descriptionGivesFormat = prepared != nullptr && prepared->descriptionGivesFormat;
        if (requested != nullptr && !requested->val.formatstring.isEmpty && !descriptionGivesFormat)
            value.val.formatstring = requested->val.formatstring;
        // Both calls may take the content out of the property, so it must not be read after this
        // point.
        const bool converted = prepared != nullptr ? ConvertPropertyContent(context, value, std::move(property))
                                                   : ConvertToParamValue(context, value, std::move(property));
        // A failed conversion leaves the requested entry as it was.
        if (!converted) continue;
        if (requested != nullptr) {
            TakeClassificationItem(value);
            // Put below replaces the whole entry, so what the request carried has to be copied
            // over first or it would be lost. The pointer leads into the dictionary and must not
            // be used after Put.
            value.fromGuid = requested->fromGuid;
            value.toQRCode = requested->toQRCode;
            value.ruleNumber = requested->ruleNumber;
            value.hasRuleNumber = requested->hasRuleNumber;
        } else if (elemGuid != APINULLGuid) {
            value.fromGuid = elemGuid;
        }
        // The key needs its own copy because the value that holds rawName is moved in the same
        // call.
        const GS::UniString key = value.rawName;
        dict.Put(key, std::move(value));
        put = true;
    }
    return put;
}

bool FilterSyncGuidDefinitions(const GS::Array<API_PropertyDefinition>& definitions,
                               GS::Array<API_PropertyDefinition>& syncGuidDefinitions)
{
    bool appended = false;
    for (const API_PropertyDefinition& definition : definitions) {
        // The marker is matched with its exact case, anywhere in the description.
        if (definition.description.IsEmpty() || !definition.description.Contains("Sync_GUID")) continue;
        syncGuidDefinitions.Push(definition);
        appended = true;
    }
    return appended;
}

bool SubGuid_GetParamValue(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions,
                           ParamDict& linkedValues)
{
    GS::Array<API_PropertyDefinition> syncGuid;
    if (definitions.IsEmpty() || !FilterSyncGuidDefinitions(definitions, syncGuid)) return false;
    PropertyCache& cache = PropertyCache::Instance();
    // While the full property read has not succeeded, the linked definitions are entered into the
    // shared dictionary here, and their rule flags are read, before the values are converted.
    if (!cache.propertyRead || !cache.propertyOk) {
        cache.propertyTouched = true;
        GetPropertyDefinitionsToParamDict(cache.propertyDict, syncGuid);
        if (cache.propertyDict.IsEmpty()) {
            cache.propertyOk = false;
        } else {
            for (const API_PropertyDefinition& definition : syncGuid) GetPropertyRuleFlag(definition);
        }
    }
    GS::Array<API_Property> properties;
    const GSErrCode err = ACAPI_Element_GetPropertyValues(elemGuid, syncGuid, properties);
    if (err != NoError) {
        report_error("SubGuid_GetParamValue", "ACAPI_Element_GetPropertyValues", err, elemGuid);
        return false;
    }
    bool read = false;
    const ValueContext context = GetPropertyValueContext();
    for (const API_Property& property : properties) {
        ParamValue value;
        if (!ConvertToParamValue(context, value, property)) continue;
        if (elemGuid != APINULLGuid) value.fromGuid = elemGuid;
        // The first value under a name wins and entries the caller already had are kept. The
        // result is true even when the converted value was not added for that reason.
        if (!linkedValues.ContainsKey(value.rawName)) linkedValues.Add(value.rawName, value);
        read = true;
    }
    return read;
}

bool ReadID(const API_Elem_Head& elemHead, ParamDict& dict)
{
    const GS::UniString key = "{@id:id}";
    // The ID is read only on request; the entry must exist before the call.
    if (dict.IsEmpty() || !dict.ContainsKey(key)) return false;
    GS::UniString text;
    const GSErrCode err = ACAPI_Element_GetElementInfoString(&elemHead.guid, &text);
    if (err != NoError) {
        // The message keeps the host's historical text, parenthesis unclosed.
        report_error("ReadID - ID", "ACAPI_Database(APIDb_GetElementInfoStringID", err, elemHead.guid);
        return false;
    }
    ParamValue& value = dict.Get(key);
    value.isValid = true;
    value.type = API_PropertyStringValueType;
    value.val.type = API_PropertyStringValueType;
    // True for any non-empty text, so an ID of "0" is true here although its number is 0.
    value.val.boolValue = !text.IsEmpty();
    value.val.uniStringValue = text;
    double number = 0.0;
    // An ID of "12" gives 12 in both number fields and is marked numeric. A text that is not a
    // number gives 1, an empty one 0, and neither sets the mark.
    if (UniStringToDouble(text, number)) {
        value.val.doubleValue = number;
        value.val.intValue = DoubleToInt32(number, "ReadID", "ID элемента " + text, elemHead.guid);
        value.val.isNumeric = true;
    } else {
        const double flag = text.IsEmpty() ? 0.0 : 1.0;
        value.val.doubleValue = flag;
        value.val.intValue = static_cast<Int32>(flag);
    }
    // The raw number is set along with the plain one so that code preferring it finds the same
    // value.
    value.val.rawDoubleValue = value.val.doubleValue;
    value.val.hasRawDouble = true;
    return true;
}

bool ReadElementFlags(const API_Element& element, ParamDict& dict)
{
    const API_ElemTypeID type = element.header.type.typeID;
    auto setFlag = [](ParamValue& value, bool on) {
        return ConvertBoolToParamValue(GetValueContext(), value, value.name, on);
    };
    bool set = false;
    if (ParamValue* value = dict.GetPtr("{@element:material overridden}")) {
        // Openings, objects and lamps store whether they use their own materials, the opposite of
        // overridden, hence the negation. The zone's flag is taken as it is. For other element
        // types the entry is marked invalid.
        switch (type) {
            case API_WindowID: set = setFlag(*value, !element.window.openingBase.useObjMaterials); break;
            case API_DoorID: set = setFlag(*value, !element.door.openingBase.useObjMaterials); break;
            case API_ObjectID: set = setFlag(*value, !element.object.useObjMaterials); break;
            case API_LampID: set = setFlag(*value, !element.lamp.useObjMaterials); break;
            case API_ZoneID: set = setFlag(*value, element.zone.oneMat); break;
            default: value->isValid = false; set = false; break;
        }
        // Counts as set only if the conversion succeeded and also left the entry valid.
        set = set && value->isValid;
    }
    // The two flags below belong to zones; for other types their entries stay untouched.
    if (type != API_ZoneID) return set;
    if (ParamValue* value = dict.GetPtr("{@element:zone manual poly}")) {
        setFlag(*value, element.zone.manualPoly);
        // Adds to the earlier result, so one flag that was read is enough for true.
        set = set || value->isValid;
    }
    if (ParamValue* value = dict.GetPtr("{@element:zone by ref line}")) {
        setFlag(*value, element.zone.refLineFlag);
        set = set || value->isValid;
    }
    return set;
}

bool ReadStory(const API_Elem_Head& elemHead, ParamDict& dict)
{
    PropertyCache& cache = PropertyCache::Instance();
    if (!cache.storiesRead) cache.ReadStories();
    bool read = false;
    // Entries are changed in place and no key is added, which keeps the iteration valid.
    for (auto& entry : dict) {
        ParamValue& value = entry.value;
        if (!value.fromStory) continue;
        // Cleared first, so each early continue below leaves the entry invalid instead of keeping
        // a figure from before.
        value.isValid = false;
        const Story* story = nullptr;
        Int32 index = 0;
        bool byNumber = true;
        // The story comes from the first source present: the entry named in the text, then the
        // rule's number, then the element's own story. A named entry that gives no index ends the
        // search without trying the next source.
        if (!value.val.uniStringValue.IsEmpty()) {
            if (!StoryIndexFromEntry(dict, value.val.uniStringValue, index)) continue;
        } else if (value.hasRuleNumber) {
            index = value.ruleNumber;
        } else {
            byNumber = false;
            story = StoryOfIndex(cache, elemHead.floorInd);
        }
        if (byNumber) {
            // Narrowing without this test could wrap round: 65537 would become story 1.
            if (index < -32768 || index > 32767) continue;
            story = cache.stories.GetPtr(static_cast<short>(index));
        }
        if (story == nullptr) continue;
        GS::UniString name = value.name;
        name.SetToLowerCase();
        // "level" is tested first, so a name containing both words gets the level. A name with
        // neither stays invalid.
        if (name.Contains("level"))
            ConvertDoubleToParamValue(value, value.name, story->level);
        else if (name.Contains("height"))
            ConvertDoubleToParamValue(value, value.name, story->height);
        else
            continue;
        value.isValid = true;
        read = true;
    }
    return read;
}

bool ReadMorphBoundingBox(const API_Guid& elemGuid, ParamDict& dict)
{
    API_ElementMemo memo;
    const GSErrCode err = ACAPI_Element_GetMemo(elemGuid, &memo, MorphMemoMask);
    if (err != NoError) return false;
    // The shared pointer keeps the body alive after the memo is released on the next line, so it
    // has to be taken before that.
    const std::shared_ptr<const Modeler::MeshBody> body = memo.morphBody;
    ACAPI_DisposeElemMemoHdls(&memo);
    // Only wire bodies that are not solid are measured; for others the dictionary stays unchanged.
    if (body == nullptr || !body->IsWireBody() || body->IsSolidBody()) return false;
    double l = 0.0, lx = 0.0, ly = 0.0, lz = 0.0;
    // lowest() is the most negative double, whereas min() would be the smallest positive one and
    // would spoil maxima of negative coordinates. With these starting values the first vertex sets
    // every extreme.
    const double lowest = std::numeric_limits<double>::lowest();
    const double largest = std::numeric_limits<double>::max();
    double maxX = lowest, maxY = lowest, maxZ = lowest;
    double minX = largest, minY = largest, minZ = largest;
    for (UInt32 i = 0; i < body->GetEdgeCount(); ++i) {
        const Modeler::EDGE& edge = body->GetConstEdge(i);
        const Modeler::VERT& p = body->GetConstVertex(edge.vert1);
        const Modeler::VERT& q = body->GetConstVertex(edge.vert2);
        const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        // Each edge is rounded before it is added, so the total equals the sum of the rounded
        // lengths: three edges of 1.2344 give 3.702, not 3.703.
        l += MetresByMM(std::sqrt(dx * dx + dy * dy + dz * dz));
        // The letter names the sum, not an axis: lx adds lengths projected on the XY plane, ly on
        // XZ and lz on YZ. An edge of (3, 4, 0) adds 5 to l and lx, 3 to ly and 4 to lz.
        lx += MetresByMM(std::sqrt(dx * dx + dy * dy));
        ly += MetresByMM(std::sqrt(dx * dx + dz * dz));
        lz += MetresByMM(std::sqrt(dy * dy + dz * dz));
        for (const Modeler::VERT* v : {&p, &q}) {
            maxX = std::max(maxX, v->x), minX = std::min(minX, v->x);
            maxY = std::max(maxY, v->y), minY = std::min(minY, v->y);
            maxZ = std::max(maxZ, v->z), minZ = std::min(minZ, v->z);
        }
    }
    // The extremes are rounded before the sizes are taken from them, so that a, b and zzyzx are
    // the differences of the very values stored as maxima and minima.
    maxX = MetresByMM(maxX), minX = MetresByMM(minX);
    maxY = MetresByMM(maxY), minY = MetresByMM(minY);
    maxZ = MetresByMM(maxZ), minZ = MetresByMM(minZ);
    const GS::UniString prefix = "{@morph:";
    const struct { const char* name; double value; } values[] = {
        {"l", l},         {"lx", lx},       {"ly", ly},       {"lz", lz},          {"max_x", maxX},
        {"min_x", minX},  {"max_y", maxY},  {"min_y", minY},  {"max_z", maxZ},     {"min_z", minZ},
        {"a", maxX - minX}, {"b", maxY - minY}, {"zzyzx", maxZ - minZ}};
    const ValueContext context = GetValueContext();
    for (const auto& v : values) AddLengthValueToParamDict(context, dict, elemGuid, prefix, v.name, v.value, true);
    // Tells that a wire body was measured, whatever became of the separate values.
    return true;
}

void SelectLayerQuantityByUnit(ParamValueComposite& layer)
{
    // Without a unit no quantity can be chosen, so it is set to 0 instead of keeping its old
    // value.
    if (layer.unit.IsEmpty()) {
        layer.quantity = 0.0;
        return;
    }
    // The unit words are the language's messages, read with the language.
    EnsureLanguageRead();
    const PropertyCache& cache = PropertyCache::Instance();
    GS::UniString unit = layer.unit;
    unit.SetToLowerCase();
    enum class Pick { Nothing, Area, Volume, Length };
    // The words are references into the cache, so the language has to be read before this table is
    // used.
    const struct { const GS::UniString& word; Pick pick; } words[] = {
        {cache.unitNoSpecifyRu, Pick::Nothing}, {cache.unitAreaRu, Pick::Area},
        {cache.unitAreaRuSymbol, Pick::Area},   {cache.unitVolumeRu, Pick::Volume},
        {cache.unitVolumeRuSymbol, Pick::Volume}, {cache.unitLengthRu, Pick::Length},
        {cache.unitNoSpecifyEn, Pick::Nothing}, {cache.unitAreaEn, Pick::Area},
        {cache.unitAreaEnSymbol, Pick::Area},   {cache.unitVolumeEn, Pick::Volume},
        {cache.unitVolumeEnSymbol, Pick::Volume}, {cache.unitLengthEn, Pick::Length}};
    // The first word contained in the unit decides, so the order of the rows matters when a unit
    // contains more than one. With factor 1.1 and area 20, an area word gives 22. If no word
    // matches, the quantity keeps its previous value, unlike the rows that set it to 0.
    for (const auto& w : words) {
        if (w.word.IsEmpty() || !unit.Contains(w.word)) continue;
        switch (w.pick) {
            case Pick::Nothing: layer.quantity = 0.0; break;
            case Pick::Area: layer.quantity = layer.factor * layer.area; break;
            case Pick::Volume: layer.quantity = layer.factor * layer.volume; break;
            case Pick::Length: layer.quantity = layer.factor * layer.length; break;
        }
        return;
    }
}
