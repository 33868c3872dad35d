/*
 * Rebuilds the shared property cache in one pass and fills two parts of it directly: the property
 * groups and the table files named by sync rules. UpdatePropertyCache clears the cache first and
 * then calls the fill steps in a fixed order, since later steps read what earlier ones stored.
 * ReadAllPropertyGroups can also be called alone, and leaves flags in the cache that tell other
 * code whether the groups have been asked for.
 */
#include "PropertyCacheRefresh.hpp"

#include "API/Environment.hpp"
#include "ClassificationFunc.hpp"
#include "Helpers.hpp"
#include "ProjectValues.hpp"
#include "Reporter.hpp"

namespace {

// Empties the cache but keeps what is read once per process or never goes stale.
void ClearForRefresh(PropertyCache& cache)
{
    // Whatever is not carried over below restarts at the initial values of PropertyCache, so a new
    // field that must survive a refresh has to be added to this list.
    PropertyCache kept;
    kept.formatStrings = std::move(cache.formatStrings);
    kept.gdlRawNames = std::move(cache.gdlRawNames);
    kept.unitLetterMetre = cache.unitLetterMetre;
    kept.unitLetterDeci = cache.unitLetterDeci;
    kept.unitLetterCenti = cache.unitLetterCenti;
    kept.materialKeyName = cache.materialKeyName;
    kept.materialKeyDescription = cache.materialKeyDescription;
    kept.materialKeyDensity = cache.materialKeyDensity;
    kept.materialKeyManufacturer = cache.materialKeyManufacturer;
    kept.materialKeyCutFill = cache.materialKeyCutFill;
    kept.materialKeyThickness = cache.materialKeyThickness;
    kept.unitNoSpecifyRu = cache.unitNoSpecifyRu;
    kept.unitNoSpecifyEn = cache.unitNoSpecifyEn;
    kept.unitAreaRu = cache.unitAreaRu;
    kept.unitAreaRuSymbol = cache.unitAreaRuSymbol;
    kept.unitVolumeRu = cache.unitVolumeRu;
    kept.unitVolumeRuSymbol = cache.unitVolumeRuSymbol;
    kept.unitLengthRu = cache.unitLengthRu;
    kept.unitAreaEn = cache.unitAreaEn;
    kept.unitAreaEnSymbol = cache.unitAreaEnSymbol;
    kept.unitVolumeEn = cache.unitVolumeEn;
    kept.unitVolumeEnSymbol = cache.unitVolumeEnSymbol;
    kept.unitLengthEn = cache.unitLengthEn;
    kept.languageOffset = cache.languageOffset;
    kept.languageRead = cache.languageRead;
    cache = std::move(kept);
}

}  // namespace

void ReadAllPropertyGroups(PropertyCache& cache)
{
    cache.propertyGroups.Clear();
    // Set before the host is asked, so a failed read counts as done too. ReadGroupProperty tests
    // groupsComplete and does not ask again after an error.
    cache.groupsRead = true;
    cache.groupsComplete = true;
    GS::Array<API_PropertyGroup> groups;
    const GSErrCode err = ACAPI_Property_GetPropertyGroups(groups);
    if (err != NoError) {
        report_error("ReadGroupProperty", "ACAPI_Property_GetPropertyGroups", err, APINULLGuid);
        return;
    }
    for (const API_PropertyGroup& group : groups) cache.propertyGroups.Put(group.guid, group);
    cache.groupsOk = !cache.propertyGroups.IsEmpty();
}

void CacheRuleFiles(PropertyCache& cache)
{
    // The rules are found by walking the property definitions, so these must have been filled
    // successfully first.
    if (!cache.propertyOk) return;
    for (const auto& entry : cache.propertyDict) {
        const GS::UniString& description = DefinitionOf(entry.value).description;
        if (description.IsEmpty() || !description.Contains("\"") || !description.Contains("Sync_from") ||
            !description.Contains("File:"))
            continue;
        GS::Array<GS::UniString> parts;
        if (SplitText(description, ",", parts, false) == 0) continue;
        // For Sync_from{File:"doors"} the quotes are at 15 and 21, so the 5 characters between
        // them give "doors".
        const UIndex open = description.FindFirst('"');
        const UIndex close = description.FindFirst('"', open + 1);
        if (close == GS::MaxUIndex) continue;  // a lone quote names no file
        GS::UniString name = description.GetSubstring(open + 1, close - open - 1);
        // A name given with its extension is read again for every rule that names it.
        cache.libraryTableStatus.Delete(name);
        // The ending is added after the delete, so "doors" is looked up as "doors.txt", and a
        // second rule naming it finds the status and skips the read.
        if (!name.Contains(".txt") && !name.Contains(".csv")) name += ".txt";
        if (cache.libraryTableStatus.ContainsKey(name)) continue;
        LibraryTable table;
        const bool read = ReadLibraryFile(name, table);
        // A failed read is recorded as well, while the table itself is stored just on success.
        cache.libraryTableStatus.Put(name, read);
        if (read) cache.libraryTables.Put(name, std::move(table));
    }
}

void UpdatePropertyCache()
{
    const Int64 start = ACAPI_GetClockMilliseconds();
    PropertyCache& cache = PropertyCache::Instance();
    ClearForRefresh(cache);
    cache.ReadStories();
    cache.FillGeoLocation();
    GetSurveyPointTransformationToParamDict();
    cache.FillGlob();
    cache.FillLocOrigin();
    FillClassificationCache(cache);
    ReadAllPropertyGroups(cache);
    cache.FillPropertyDefinitions();
    cache.FillAttributes();
    cache.FillInfo();
    // Comes after FillPropertyDefinitions because it walks the definitions and returns at once
    // without them.
    CacheRuleFiles(cache);
    const double seconds = static_cast<double>(ACAPI_GetClockMilliseconds() - start) / 1000.0;
    report_error("=PropertyCache=", GS::UniString::Printf("Property Cache updated in %.3f s", seconds), NoError,
                 APINULLGuid);
}
