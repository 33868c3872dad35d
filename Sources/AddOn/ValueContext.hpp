#pragma once
// What values, keys and formats read of the open project's cache: the interface language and
// its words, the parsed format texts, the property groups and the number formats of the units
// preferences. The property cache fills it (GetValueContext, PropertyCache.hpp) and callers pass
// it down; it refers to the cache's own members, so it is as current as the cache. Nothing
// writes through it but the format parser, which files each text it parses.
#include "API/APIGuid.hpp"
#include "API/Properties.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

struct ValueContext {
    // 0 Russian string lists, 1000 English. Until the language is read the letters below are
    // placeholders, not localised letters, and the words are empty.
    Int32 languageOffset;
    bool languageRead;

    // Read as "m", "d" and "c" in format texts.
    const GS::UniString& unitLetterMetre;
    const GS::UniString& unitLetterDeci;
    const GS::UniString& unitLetterCenti;

    // "@property:" + the localised names of building-material properties, lower case.
    const GS::UniString& materialKeyName;
    const GS::UniString& materialKeyDescription;
    const GS::UniString& materialKeyDensity;
    const GS::UniString& materialKeyManufacturer;
    const GS::UniString& materialKeyCutFill;
    const GS::UniString& materialKeyThickness;

    // The Russian unit words of quantities (both languages hold them).
    const GS::UniString& unitNoSpecifyRu;
    const GS::UniString& unitAreaRu;
    const GS::UniString& unitAreaRuSymbol;
    const GS::UniString& unitVolumeRu;
    const GS::UniString& unitVolumeRuSymbol;
    const GS::UniString& unitLengthRu;

    // Parsed format texts by the text as written.
    GS::HashTable<GS::UniString, FormatString>& formatStrings;
    // Property groups by GUID, for the full names of definitions.
    const GS::HashTable<API_Guid, API_PropertyGroup>& propertyGroups;
    // The default number format of each host measure type; empty until the units are read.
    const GS::HashTable<Int32, FormatString>& measureTypeFormats;
};
