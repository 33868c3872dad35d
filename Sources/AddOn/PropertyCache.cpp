/*
 * Answers lookups of project-wide values from one shared PropertyCache, reading each part from the
 * host when it is first needed. A lookup picks its part by the key's prefix, runs that part's fill
 * if its Read flag is down, and copies the stored value out. Read flags mean that a read was tried
 * and Ok flags that it gave something, so a failure is mostly remembered rather than repeated. The
 * language comes before the contexts handed to parsers and converters, because it supplies their
 * localised words. Small helpers for groups, stories, layers and GDL names share the same
 * instance.
 */
#include "PropertyCache.hpp"

#include <utility>

#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Preferences.hpp"
#include "API/Resources.hpp"
#include "API/Attributes.hpp"
#include "ElementGeometry.hpp"
#include "ParamKeys.hpp"
#include "PropertyDefinitions.hpp"
#include "ProjectValues.hpp"
#include "PropertyCacheRefresh.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"

namespace {

// Takes the offset from its caller instead of asking for the language, so ReadLanguage can use it
// while it is still filling the cache.
GS::UniString Message(Int32 offset, Int32 item)
{
    return RSGetIndString(ResId::MessageList + offset, item, ACAPI_GetOwnResModule());
}

}  // namespace

PropertyCache& PropertyCache::Instance()
{
    // Built on the first call and kept until the process ends, so references to it stay valid
    // between calls.
    static PropertyCache cache;
    return cache;
}

void PropertyCache::ReadLanguage()
{
    API_ServerApplicationInfo appInfo;
    const GSErrCode err = ACAPI_AddOnIdentifier_Application(&appInfo);
    if (err != NoError) {
        report_error("PropertyCache", "APIEnv_ApplicationID", err, APINULLGuid);
        // languageRead stays false here, so the next EnsureLanguageRead asks the host again and
        // the texts keep their earlier values.
        return;
    }
    languageOffset = 0;
    languageRead = true;
    report_error("PropertyCache AppInfo.language is", appInfo.language, NoError, APINULLGuid);
    // Any language other than "RUS" gets the English lists. The offset must be settled before the
    // texts below, since it selects the list they are loaded from.
    if (appInfo.language != "RUS") languageOffset = ResId::EnglishListOffset;

    const Int32 offset = languageOffset;
    unitLetterMetre = Message(offset, MessageItem::UnitLetterMetre);
    unitLetterDeci = Message(offset, MessageItem::UnitLetterDeci);
    unitLetterCenti = Message(offset, MessageItem::UnitLetterCenti);

    // The prefix has no opening brace, unlike the "{@property:" keys of propertyDict. The names
    // are appended exactly as the list holds them, with no lower-casing here.
    const GS::UniString prefix = "@property:";
    materialKeyName = prefix + Message(offset, MessageItem::MaterialName);
    materialKeyDescription = prefix + Message(offset, MessageItem::MaterialDescription);
    materialKeyDensity = prefix + Message(offset, MessageItem::MaterialDensity);
    materialKeyManufacturer = prefix + Message(offset, MessageItem::MaterialManufacturer);
    materialKeyCutFill = prefix + Message(offset, MessageItem::MaterialCutFill);
    materialKeyThickness = prefix + Message(offset, MessageItem::MaterialThickness);

    unitAreaRu = Message(offset, MessageItem::UnitAreaRu);
    unitAreaRuSymbol = Message(offset, MessageItem::UnitAreaRuSymbol);
    unitVolumeRu = Message(offset, MessageItem::UnitVolumeRu);
    unitVolumeRuSymbol = Message(offset, MessageItem::UnitVolumeRuSymbol);
    unitLengthRu = Message(offset, MessageItem::UnitLengthRu);
    unitNoSpecifyRu = Message(offset, MessageItem::UnitNoSpecifyRu);
    unitAreaEn = Message(offset, MessageItem::UnitAreaEn);
    unitAreaEnSymbol = Message(offset, MessageItem::UnitAreaEnSymbol);
    unitVolumeEn = Message(offset, MessageItem::UnitVolumeEn);
    unitVolumeEnSymbol = Message(offset, MessageItem::UnitVolumeEnSymbol);
    unitLengthEn = Message(offset, MessageItem::UnitLengthEn);
    unitNoSpecifyEn = Message(offset, MessageItem::UnitNoSpecifyEn);
}

void EnsureLanguageRead()
{
    PropertyCache& cache = PropertyCache::Instance();
    if (!cache.languageRead) cache.ReadLanguage();
}

Int32 GetLanguageResourceOffset()
{
    EnsureLanguageRead();
    return PropertyCache::Instance().languageOffset;
}

GS::UniString GetMessageText(Int32 item)
{
    return RSGetIndString(ResId::MessageList + GetLanguageResourceOffset(), item, ACAPI_GetOwnResModule());
}

ValueContext GetValueContext()
{
    EnsureLanguageRead();
    PropertyCache& cache = PropertyCache::Instance();
    // The values are matched by position, so their order must follow the fields of ValueContext.
    // Many neighbours are strings, and two swapped ones would still compile.
    return ValueContext{
        cache.languageOffset,
        cache.languageRead,
        cache.unitLetterMetre,
        cache.unitLetterDeci,
        cache.unitLetterCenti,
        cache.materialKeyName,
        cache.materialKeyDescription,
        cache.materialKeyDensity,
        cache.materialKeyManufacturer,
        cache.materialKeyCutFill,
        cache.materialKeyThickness,
        cache.unitNoSpecifyRu,
        cache.unitAreaRu,
        cache.unitAreaRuSymbol,
        cache.unitVolumeRu,
        cache.unitVolumeRuSymbol,
        cache.unitLengthRu,
        cache.formatStrings,
        cache.propertyGroups,
        cache.measureTypeFormats,
    };
}

ValueContext GetPropertyValueContext()
{
    PropertyCache& cache = PropertyCache::Instance();
    // Before any refresh (the add-on loaded into an open project) both are read on first use.
    if (!cache.groupsRead) ReadAllPropertyGroups(cache);
    // Tested by the Read flag and not by unitsOk, so units that could not be read are not
    // requested again for each property.
    if (!cache.unitsRead) cache.ReadUnits();
    return GetValueContext();
}

// Builds one default format per measure type from two host preference sets. Both must be read
// before the first format is stored; if either fails, measureTypeFormats is left as it was and
// unitsOk is not raised.
void PropertyCache::ReadUnits()
{
    unitsRead = true;
    API_CalcUnitPrefs calcUnits;
    GSErrCode err = ACAPI_ProjectSetting_GetPreferences(&calcUnits, APIPrefs_CalcUnitsID);
    if (err != NoError) {
        report_error("PropertyCache", "APIEnv_GetPreferencesID_APIPrefs_CalcUnitsID", err, APINULLGuid);
        return;
    }
    API_WorkingUnitPrefs workingUnits;
    err = ACAPI_ProjectSetting_GetPreferences(&workingUnits, APIPrefs_WorkingUnitsID);
    if (err != NoError) {
        report_error("PropertyCache", "APIEnv_GetPreferencesID_APIPrefs_WorkingUnitsID", err, APINULLGuid);
        return;
    }
    // Only decimals and text are set: the text is parsed by whoever takes the format over.
    auto add = [&](API_PropertyMeasureType type, Int32 decimals, const GS::UniString& text) {
        FormatString format;
        format.decimals = decimals;
        format.formatText = text;
        format.useRounded = calcUnits.useDisplayedValues;
        // Put replaces an earlier format of the same type, so a repeated read takes over changed
        // preferences.
        measureTypeFormats.Put(type, format);
    };
    // Writes the decimals after a zero: 2 gives "02", and a length with 3 decimals becomes "03mm"
    // below.
    const auto zeroAnd = [](Int32 decimals) { return GS::UniString::Printf("0%d", decimals); };
    // These two types have no working-unit setting to follow and are fixed at two decimals.
    add(API_PropertyUndefinedMeasureType, 2, "2");
    add(API_PropertyDefaultMeasureType, 2, "2");
    add(API_PropertyAreaMeasureType, workingUnits.areaDecimals, zeroAnd(workingUnits.areaDecimals));
    add(API_PropertyLengthMeasureType, workingUnits.lenDecimals, zeroAnd(workingUnits.lenDecimals) + "mm");
    add(API_PropertyVolumeMeasureType, workingUnits.volumeDecimals, zeroAnd(workingUnits.volumeDecimals));
    add(API_PropertyAngleMeasureType, workingUnits.angleDecimals, zeroAnd(workingUnits.angleDecimals));
    unitsOk = true;
}

bool GetGroupFromCache(const API_Guid& groupGuid, API_PropertyGroup& group)
{
    PropertyCache& cache = PropertyCache::Instance();
    // Before any refresh (the add-on loaded into an open project) the groups are read on first
    // use; a failed read stays failed until the next refresh.
    if (!cache.groupsRead) ReadAllPropertyGroups(cache);
    // The usual path: the group is copied out, so the caller's group does not depend on the table
    // afterwards.
    if (cache.groupsRead && cache.groupsOk) {
        if (const API_PropertyGroup* found = cache.propertyGroups.GetPtr(groupGuid)) {
            group = *found;
            return true;
        }
    }
    // Asks for a single group only while the cache holds some groups but not the full set. After a
    // complete read an unknown GUID is simply missing, and asking the host for it each time would
    // be wasted work.
    if (!cache.groupsComplete && cache.groupsOk && !cache.propertyGroups.ContainsKey(groupGuid)) {
        cache.groupsRead = true;
        API_PropertyGroup read;
        read.guid = groupGuid;
        const GSErrCode err = ACAPI_Property_GetPropertyGroup(read);
        if (err != NoError) {
            report_error("GetGroupFromCache", "ACAPI_Property_GetPropertyGroups", err, APINULLGuid);
            return false;
        }
        // Stored so that the next definition of the same group is answered by the lookup above.
        cache.propertyGroups.Add(groupGuid, read);
        cache.groupsOk = true;
    }
    return cache.propertyGroups.Get(groupGuid, &group);
}

GSErrCode GetPropertyFullName(const API_PropertyDefinition& definition, GS::UniString& fullName)
{
    // The group the cache lacks is read first; the name is then made from the groups it holds.
    if (IsNamedByGroup(definition)) {
        API_PropertyGroup group;
        // Called for its effect on propertyGroups; the copy and the result are dropped. If the
        // group cannot be read, PropertyFullName finds it missing from the table and decides the
        // outcome.
        GetGroupFromCache(definition.groupGuid, group);
    }
    return PropertyFullName(PropertyCache::Instance().propertyGroups, definition, fullName);
}

// ---- project information, attributes and global values ----

namespace {

bool CopyCachedValue(const ParamDict& dict, const GS::UniString& rawKey, ParamValue* value)
{
    const ParamValue* found = dict.GetPtr(rawKey);
    if (found == nullptr) return false;
    // A null value asks only whether the key exists, which spares HasParam the copy.
    if (value != nullptr) *value = *found;
    return true;
}

}  // namespace

// Rereads the project information and derives the dimension rules from it. The two rule flags are
// lowered before the read, so after a failure dimRulesPresent does not vouch for rules parsed
// earlier. A successful read that yields no entries also counts as not ok.
void PropertyCache::FillInfo()
{
    infoDict.Clear();
    dimRulesPresent = false;
    dimRuleFlag = false;
    infoRead = true;
    infoOk = GetAllInfoToParamDict(infoDict) && !infoDict.IsEmpty();
    if (!infoOk) return;
    dimRules.Clear();
    // Without this key both flags stay false and dimRules stays empty, which is the normal state
    // of a project with no rounding rules.
    if (const ParamValue* rules = infoDict.GetPtr("{@info:addon_dimension_autotext}"))
        dimRulesPresent = ParseDimRules(GetValueContext(), dimRules, rules->val.uniStringValue, dimRuleFlag);
}

void PropertyCache::FillAttributes()
{
    attribDict.Clear();
    attribRead = true;
    // A fill that breaks off may leave entries in attribDict, but attribOk is then false and
    // FindAttrib gives none of them out.
    attribOk = GetAllAttributeToParamDict(attribDict) && !attribDict.IsEmpty();
}

// Unlike the info and attribute fills, this one and the two below do not clear their dictionary:
// they share globDict, and clearing it would drop what the others added. Because existing keys
// win, globDict has to be emptied elsewhere before a refill can bring new values.
void PropertyCache::FillGeoLocation()
{
    geoRead = true;
    geoOk = GetGeoLocationToParamDict(globDict) && !globDict.IsEmpty();
}

void PropertyCache::FillGlob()
{
    globRead = true;
    globOk = GetAllGlobToParamDict(globDict) && !globDict.IsEmpty();
}

void PropertyCache::FillLocOrigin()
{
    locOriginRead = true;
    locOriginOk = GetLocOriginToParamDict(globDict) && !globDict.IsEmpty();
}

bool PropertyCache::FindInfo(const GS::UniString& rawKey, ParamValue* value)
{
    if (!infoRead) FillInfo();
    return infoOk && CopyCachedValue(infoDict, rawKey, value);
}

bool PropertyCache::FindAttrib(const GS::UniString& rawKey, ParamValue* value)
{
    if (!attribRead) FillAttributes();
    return attribOk && CopyCachedValue(attribDict, rawKey, value);
}

// Tries the dictionary first, then runs the outstanding fills one at a time, looking again after
// each that can add keys. A geo-location key such as "{@glob:eastings}" therefore needs only the
// first fill, while an unknown key runs them all once. When the Read flags are up, a miss costs a
// single lookup.
bool PropertyCache::FindGlob(const GS::UniString& rawKey, ParamValue* value)
{
    // The Ok flags are not consulted: the parts share one dictionary, and a part that failed
    // leaves the keys of the others usable.
    if (CopyCachedValue(globDict, rawKey, value)) return true;
    if (!geoRead) {
        FillGeoLocation();
        if (CopyCachedValue(globDict, rawKey, value)) return true;
    }
    // The survey point adds no key, but a glob reader expects it read along with the others.
    if (!surveyRead) GetSurveyPointTransformationToParamDict();
    if (!globRead) {
        FillGlob();
        if (CopyCachedValue(globDict, rawKey, value)) return true;
    }
    if (!locOriginRead) {
        FillLocOrigin();
        if (CopyCachedValue(globDict, rawKey, value)) return true;
    }
    return false;
}

// ---- lookups over every part ----

namespace {

// The cached value of a key of the four cached kinds, filling its part on first need.
bool FindCached(PropertyCache& cache, const GS::UniString& rawKey, ParamValue* value)
{
    switch (GetParamTypeByPrefix(rawKey)) {
        case ParamKind::Property:
            // A failed or empty property fill hides whatever propertyDict holds, as with info and
            // attributes; only the glob part answers in spite of a failure.
            if (!cache.EnsurePropertyDefinitions()) return false;
            return CopyCachedValue(cache.propertyDict, rawKey, value);
        case ParamKind::Info:
            return cache.FindInfo(rawKey, value);
        case ParamKind::Attrib:
            return cache.FindAttrib(rawKey, value);
        case ParamKind::Glob:
            return cache.FindGlob(rawKey, value);
        default:
            return false;
    }
}

}  // namespace

bool PropertyCache::GetParamValue(const GS::UniString& rawKey, ParamValue& value)
{
    return FindCached(*this, rawKey, &value);
}

// Copies nothing, but it can still start a fill and so call the host when the key's part has not
// been read.
bool PropertyCache::HasParam(const GS::UniString& rawKey) { return FindCached(*this, rawKey, nullptr); }

// The rule flags and the lists by kind are emptied along with the values, since they describe the
// same definitions and would otherwise outlive them. propertyRead goes up before the read, so
// EnsurePropertyDefinitions does not start it again after a failure.
void PropertyCache::FillPropertyDefinitions()
{
    propertyDict.Clear();
    propertyRuleFlags.Clear();
    definitionsByKind.Clear();
    propertyTouched = true;
    propertyRead = true;
    propertyOk = ReadGroupProperty(propertyDict) && !propertyDict.IsEmpty();
}

bool PropertyCache::EnsurePropertyDefinitions()
{
    if (!propertyRead) FillPropertyDefinitions();
    return propertyOk;
}

bool ApplyCachedParamValue(const GS::UniString& rawKey, ParamValue& value)
{
    // The lookup goes into a local, so a miss leaves the caller's value as it was.
    ParamValue cached;
    if (!PropertyCache::Instance().GetParamValue(rawKey, cached)) return false;
    // The caller's own fields must be saved into the copy before the move below overwrites value
    // as a whole.
    cached.fromGuid = value.fromGuid;
    cached.toQRCode = value.toQRCode;
    cached.ruleNumber = value.ruleNumber;
    cached.hasRuleNumber = value.hasRuleNumber;
    value = std::move(cached);
    return true;
}

bool EnsureAttributes()
{
    PropertyCache& cache = PropertyCache::Instance();
    if (!cache.attribRead) cache.FillAttributes();
    return cache.attribOk;
}

// ---- stories, layers and GDL names ----

void PropertyCache::ReadStories()
{
    stories.Clear();
    storiesRead = true;
    storiesOk = false;
    // Put lets a later story replace an earlier one with the same displayed number. An empty story
    // list leaves storiesOk false.
    for (const Story& story : GetStoryList()) stories.Put(story.number, story);
    storiesOk = !stories.IsEmpty();
}

GS::UniString GetLayerFromCache(Int32 layerIndex)
{
    const PropertyCache& cache = PropertyCache::Instance();
    // Uses the attributes only if they are already there and does not start the fill, so asking
    // for one layer name does not cost a read of all attributes. Callers wanting the cached route
    // run EnsureAttributes first.
    if (cache.attribRead && cache.attribOk) {
        // For index 5 the key is "{@attrib:layer_inx_5}", the form AddAttributesOfType writes.
        const ParamValue* cached = cache.attribDict.GetPtr(GS::UniString::Printf("{@attrib:layer_inx_%d}", layerIndex));
        if (cached != nullptr && cached->isValid) return cached->val.uniStringValue;
    }
    API_Attribute attribute;
    attribute.header.typeID = API_LayerID;
    attribute.header.index = layerIndex;
    const GSErrCode err = ACAPI_Attribute_Get(&attribute);
    if (err != NoError) {
        report_error("GetLayerFromCache", "ACAPI_Attribute_Get", err, APINULLGuid);
        return {};
    }
    return attribute.header.name;
}

GS::UniString GetGDLParamRawName(const GS::UniString& name)
{
    PropertyCache& cache = PropertyCache::Instance();
    // Looked up by the spelling given, so "Width" and "WIDTH" take two entries that both hold
    // "{@gdl:width}". A repeated name skips the lower-casing and joining.
    if (const GS::UniString* known = cache.gdlRawNames.GetPtr(name)) return *known;
    const GS::UniString rawKey = "{@gdl:" + name.ToLowerCase() + "}";
    cache.gdlRawNames.Put(name, rawKey);
    return rawKey;
}

void AddGdlSkipParam(Int32 libIndex, const GS::UniString& rawKey)
{
    if (libIndex <= 0) return;
    // The keys of a part form a set, so reporting the same missing parameter again does not raise
    // the count in the statistics.
    PropertyCache::Instance().gdlSkipParams[libIndex].Add(rawKey);
}

bool IsGdlSkipParam(Int32 libIndex, const GS::UniString& rawKey)
{
    if (libIndex < 1) return false;
    // GetPtr only looks, so testing a part that has no skipped parameters adds no entry for it.
    const GS::HashSet<GS::UniString>* skipped = PropertyCache::Instance().gdlSkipParams.GetPtr(libIndex);
    return skipped != nullptr && skipped->Contains(rawKey);
}

GS::UniString PropertyCache::GetSkipStatistics() const
{
    Int32 params = 0;
    Int32 parts = 0;
    for (const auto& entry : gdlSkipParams) {
        // Parts with an empty set are not counted. Two keys under part 12 and one under part 30
        // give " Skip 3 params in 2 linpart ".
        if (entry.value.IsEmpty()) continue;
        params += static_cast<Int32>(entry.value.GetSize());
        ++parts;
    }
    if (parts == 0) return {};
    return GS::UniString::Printf(" Skip %d params in %d linpart ", params, parts);
}
