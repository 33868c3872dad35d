#pragma once
// The process-wide cache of the open project.
#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/Properties.hpp"
#include "ClassificationFunc.hpp"
#include "DimRound.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "Story.hpp"
#include "SyncRules.hpp"
#include "TableFiles.hpp"
#include "ValueContext.hpp"

// One skin of a composite attribute.
struct CachedLayer {
    Int32 buildingMaterial = 0;
    double thickness = 0.0;
    Int16 flags = 0;
};

struct PropertyCache {
    // One value per readable property definition, by "{@property:" key.
    ParamDict propertyDict;
    // Parsed format texts by the text as written; never cleared.
    GS::HashTable<GS::UniString, FormatString> formatStrings;
    // Property groups by GUID, for the full names of definitions.
    GS::HashTable<API_Guid, API_PropertyGroup> propertyGroups;
    // The default number format of each host measure type (API_PropertyMeasureType).
    GS::HashTable<Int32, FormatString> measureTypeFormats;

    // Per definition, the description last parsed and its rules; emptied with the definitions.
    GS::HashTable<API_Guid, PropertyRuleFlag> propertyRuleFlags;
    // Definitions by the command kinds their descriptions carry.
    DefinitionsByKind definitionsByKind;

    // GDL parameter name as written -> "{@gdl:" key; never cleared.
    GS::HashTable<GS::UniString, GS::UniString> gdlRawNames;
    // Stories by displayed number.
    GS::HashTable<short, Story> stories;
    bool storiesRead = false;
    bool storiesOk = false;
    // Per library-part index, the GDL keys the part does not have.
    GS::HashTable<Int32, GS::HashSet<GS::UniString>> gdlSkipParams;
    // Skins by composite index; a composite is read from the host once between refreshes.
    GS::HashTable<Int32, GS::Array<CachedLayer>> compositeLayers;

    // Classification items by system key and item key, and the same by GUIDs.
    ClassificationFunc::SystemDict classificationByName;
    ClassificationFunc::SystemGuidDict classificationByGuid;
    // Full paths of all items, built by the property palette on first use.
    GS::Array<GS::UniString> classificationPaths;
    // The finishing classification map and its item set as last read.
    GS::HashTable<GS::UniString, ClassificationFunc::ClassificationValues> finishClassMap;
    GS::HashTable<API_Guid, bool> finishClassItems;

    // Localised unit letters; they stand in for "m", "d" and "c" once the language is read.
    GS::UniString unitLetterMetre = "m";
    GS::UniString unitLetterDeci = "cm";
    GS::UniString unitLetterCenti = "dm";

    // "@property:" + the localised names of building-material properties, lower case.
    GS::UniString materialKeyName;
    GS::UniString materialKeyDescription;
    GS::UniString materialKeyDensity;
    GS::UniString materialKeyManufacturer;
    GS::UniString materialKeyCutFill;
    GS::UniString materialKeyThickness;
    // Unit words of quantities, Russian ones first; both languages hold the same words.
    GS::UniString unitNoSpecifyRu;    // "не специфицировать"
    GS::UniString unitNoSpecifyEn;    // "do not specify"
    GS::UniString unitAreaRu;         // "кв.м."
    GS::UniString unitAreaRuSymbol;   // "м²"
    GS::UniString unitVolumeRu;       // "куб.м."
    GS::UniString unitVolumeRuSymbol; // "м³"
    GS::UniString unitLengthRu;       // "п.м."
    GS::UniString unitAreaEn;         // "square meters"
    GS::UniString unitAreaEnSymbol;   // "m²"
    GS::UniString unitVolumeEn;       // "cubic meters"
    GS::UniString unitVolumeEnSymbol; // "m³"
    GS::UniString unitLengthEn;       // "m"

    // Values of "{@info:", "{@attrib:" and "{@glob:" keys; each part is read once between refreshes.
    // Table files named in rules: whether each was read, and the rows of those that were.
    GS::HashTable<GS::UniString, bool> libraryTableStatus;
    GS::HashTable<GS::UniString, LibraryTable> libraryTables;
    ParamDict infoDict;
    ParamDict attribDict;
    ParamDict globDict;
    // Project coordinates to survey-point coordinates, as the host gave it.
    API_Tranmat surveyPointTransformation;
    DimRules dimRules;  // parsed from "{@info:addon_dimension_autotext}" by the info fill
    bool dimRulesPresent = false;  // that value gave at least one rule
    bool dimRuleFlag = false;  // one of them matches layer names
    bool geoOk = false;
    bool geoRead = false;
    bool surveyOk = false;
    bool surveyRead = false;
    bool globOk = false;  // place settings
    bool globRead = false;
    bool locOriginOk = false;
    bool locOriginRead = false;
    bool infoOk = false;
    bool infoRead = false;
    bool attribOk = false;
    bool attribRead = false;

    bool propertyOk = false;       // propertyDict is filled and not empty
    bool propertyTouched = false;  // values were added, by a fill or a partial one
    bool propertyRead = false;     // every readable definition was read

    Int32 languageOffset = 0;  // 0 Russian lists (32xxx), 1000 English lists (33xxx)
    bool languageRead = false;

    bool groupsOk = false;        // propertyGroups is not empty
    bool groupsRead = false;      // propertyGroups is usable
    bool groupsComplete = false;  // every group of the project was read
    bool unitsRead = false;
    bool unitsOk = false;
    bool classificationRead = false;
    bool classificationOk = false;  // classificationByName is not empty

    // The one cache of the process, made on first use.
    static PropertyCache& Instance();

    // Lookups of "{@property:", "{@info:", "{@attrib:" and "{@glob:" keys; any other kind is
    // false. The part a key belongs to is filled on first need.
    bool GetParamValue(const GS::UniString& rawKey, ParamValue& value);
    bool HasParam(const GS::UniString& rawKey);
    // Empties propertyDict and the rule cache and reads every readable definition again.
    void FillPropertyDefinitions();
    // Runs the property fill unless it ran since the last refresh; propertyOk.
    bool EnsurePropertyDefinitions();

    void ReadLanguage();
    // Files the project's stories by their displayed numbers.
    void ReadStories();
    // " Skip N params in M linpart ", or empty without skipped parameters.
    GS::UniString GetSkipStatistics() const;
    // Fills measureTypeFormats from the host's units preferences.
    void ReadUnits();

    // Each fill sets its Read flag, reads from the host and sets its Ok flag, which stays false
    // when the dictionary is empty afterwards (for the glob parts: the whole globDict).
    void FillInfo();
    void FillAttributes();
    void FillGeoLocation();
    void FillGlob();
    void FillLocOrigin();
    // Lookups of "{@info:", "{@attrib:" and "{@glob:" keys, filling their part on first need;
    // value may be null to only test. A glob miss runs each glob fill not yet run, in turn.
    bool FindInfo(const GS::UniString& rawKey, ParamValue* value);
    bool FindAttrib(const GS::UniString& rawKey, ParamValue* value);
    bool FindGlob(const GS::UniString& rawKey, ParamValue* value);
    // The read result of a table file, reading it on first use since the last refresh.
    bool GetLibraryTable(const GS::UniString& fileName);
};

// Reads the host's application language and the localised texts that depend on it, once.
void EnsureLanguageRead();
// 0 or ResId::EnglishListOffset, added to every string-list id; reads the language first.
Int32 GetLanguageResourceOffset();
// Item of the add-on's message list in the application's language.
GS::UniString GetMessageText(Int32 item);

// What values, keys and formats read of the cache, for callers to pass down; the language is
// read first.
ValueContext GetValueContext();
// The same for converting host properties and naming definitions: the property groups and the
// units preferences are read first, unless read since the last refresh.
ValueContext GetPropertyValueContext();

// Clears and refills the whole cache before a command.
void UpdatePropertyCache();

// Replaces value by the cached value of the key, keeping what belongs to the caller's element
// and rule: fromGuid, toQRCode and the rule number. False, value untouched, when not cached.
bool ApplyCachedParamValue(const GS::UniString& rawKey, ParamValue& value);
// Runs the attribute fill unless it ran since the last refresh; attribOk.
bool EnsureAttributes();

// The name of a layer: from the cached attributes when they hold it, else from the host (not
// stored); empty when neither can give it.
GS::UniString GetLayerFromCache(Int32 layerIndex);
// "{@gdl:" + lower-case name + "}", remembered per name as written.
GS::UniString GetGDLParamRawName(const GS::UniString& name);
// Remembers that a library part lacks a parameter; indexes below 1 are ignored.
void AddGdlSkipParam(Int32 libIndex, const GS::UniString& rawKey);
bool IsGdlSkipParam(Int32 libIndex, const GS::UniString& rawKey);

// The group from the cache; groups never read are read all at once on first use, and a group
// missing from a cache that holds some is read from the host. A read that found no group is
// not repeated before the next refresh.
bool GetGroupFromCache(const API_Guid& groupGuid, API_PropertyGroup& group);

// "Group/Name" of a definition; the name alone for the reserved "sync_name" definitions, a fixed
// name for the built-in building-material properties. APIERR_BADID (text untouched) for a
// definition without a group; a group the cache cannot give leaves the text empty with 0.
GSErrCode GetPropertyFullName(const API_PropertyDefinition& definition, GS::UniString& fullName);
