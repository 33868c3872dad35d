/*
 * Puts the given properties back to their defaults, first on the default settings of the tools and
 * then on the elements of the project's databases. The work moves through other databases, so
 * ResetPropertyElement2Defult reads the current database and layer combination beforehand and puts
 * them back at the end. One table of finished elements is handed through all database kinds, so an
 * element listed twice is reset and counted once. Elements with nothing to change answer
 * NothingToReset and stay out of the counts.
 */
#include "tq/ResetProperties.hpp"

#include <functional>

#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "GS/UniString.hpp"
#include "Reporter.hpp"

namespace {

// The answer of a reset that found every value default already; nothing was written.
constexpr GSErrCode NothingToReset = Err(0x810603E9);

// Packs four letters into one number, the first in the highest byte: "GEDI" becomes 0x47454449.
// The array size makes a literal of any other length fail to compile, and the cast to UChar keeps
// a negative char from spilling into the higher bytes.
constexpr GSType Code(const char (&code)[5])
{
    return (GSType(UChar(code[0])) << 24) | (GSType(UChar(code[1])) << 16) | (GSType(UChar(code[2])) << 8) |
           GSType(UChar(code[3]));
}

// The current database has to stay first: the kinds after it switch databases, and by then another
// one would be current.
const GSType DatabaseKinds[] = {ResetKind_CurrentDatabase, Code("GEDI"), Code("GDDI"), Code("GWDI"), Code("GD3D"),
                                Code("GLDI"),              Code("GMDI"), Code("GSDI"), Code("GIED")};

struct DefaultElementRow {
    API_ElemTypeID type;
    API_ElemVariationID variation;
};

GS::Array<DefaultElementRow> DefaultElementRows()
{
    GS::Array<DefaultElementRow> rows;
    // The trailing spaces are part of the codes, which are four characters long.
    for (const char* variation : {"DRS ", "DBF ", "DFT ", "DTJ ", "DTF ", "FE  ", "DIL ", "PRS ", "PBF ", "PFT ",
                                  "PWJ ", "PTOJ", "PIL ", "PFF ", "CRS ", "CBF ", "CTJ ", "CTF ", "CFF ", "FD  ",
                                  "GREL", "DWJ "}) {
        // Copied into an array because Code takes an array of five chars and not a pointer.
        const char code[5] = {variation[0], variation[1], variation[2], variation[3], '\0'};
        rows.Push({API_ObjectID, Code(code)});
    }
    rows.Push({API_ObjectID, APIVarId_Generic});
    auto addRange = [&rows](Int32 first, Int32 last) {
        for (Int32 type = first; type <= last; ++type)
            rows.Push({static_cast<API_ElemTypeID>(type), APIVarId_Generic});
    };
    // Both bounds are included, so this one adds the types 1, 2, 3, 4 and 5.
    addRange(1, 5);
    addRange(7, 10);
    addRange(17, 17);
    addRange(37, 45);
    addRange(47, 71);
    return rows;
}

// One undo step per element; a failed write is reported with the element (null for defaults).
GSErrCode WriteReset(const GS::Array<API_Property>& reset, const char* function, const char* call,
                     const API_Guid& elemGuid, const std::function<GSErrCode()>& write)
{
    // Answered before the undoable command is opened, so an element with nothing to change leaves
    // no empty undo step.
    if (reset.IsEmpty()) return NothingToReset;
    return ACAPI_CallUndoableCommand("Reset properties", [&]() -> GSErrCode {
        const GSErrCode written = write();
        if (written != NoError) report_error(function, call, written, elemGuid);
        return written;
    });
}

}  // namespace

// Reads the values, collects those that are set on the element itself and writes just these back
// marked as default. Of one default, one unavailable and one own value, only the last is written.
GSErrCode ResetOneElemen(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions)
{
    GS::Array<API_Property> properties;
    const GSErrCode err = ACAPI_Element_GetPropertyValues(elemGuid, definitions, properties);
    if (err != NoError) {
        report_error("ResetOneElemen", "ACAPI_Element_GetPropertyValues", err, elemGuid);
        return err;
    }
    GS::Array<API_Property> reset;
    for (API_Property& property : properties) {
        // A definition the element does not have has no value to reset; writing it would fail.
        if (property.isDefault || property.status == API_Property_NotAvailable) continue;
        property.isDefault = true;
        property.status = API_Property_HasValue;
        reset.Push(property);
    }
    return WriteReset(reset, "ResetOneElemen", "ACAPI_Element_SetProperties", elemGuid,
                      [&] { return ACAPI_Element_SetProperties(elemGuid, reset); });
}

GSErrCode ResetOneElemenDefault(API_ElemTypeID type, const GS::Array<API_PropertyDefinition>& definitions,
                                API_ElemVariationID variation)
{
    const API_ElemType elemType(type, variation);
    GS::Array<API_Property> properties;
    const GSErrCode err = ACAPI_Element_GetPropertyValuesOfDefaultElem(elemType, definitions, properties);
    if (err != NoError) {
        report_error("ResetOneElemenDefault", "ACAPI_Element_GetPropertyValuesOfDefaultElem", err, APINULLGuid);
        return err;
    }
    GS::Array<API_Property> reset;
    for (API_Property& property : properties) {
        // The test here is on the variant status of the value: one that is not normal is left out
        // of the write.
        if (property.isDefault || property.value.variantStatus != API_VariantStatusNormal) continue;
        property.isDefault = true;
        reset.Push(property);
    }
    return WriteReset(reset, "ResetOneElemenDefault", "ACAPI_Element_SetPropertiesOfDefaultElem", APINULLGuid,
                      [&] { return ACAPI_Element_SetPropertiesOfDefaultElem(elemType, reset); });
}

Int32 ResetDefaultElements(const GS::Array<API_PropertyDefinition>& definitions)
{
    Int32 count = 0;
    // A row that fails or has nothing to reset is not counted, and the next row is still tried.
    for (const DefaultElementRow& row : DefaultElementRows())
        if (ResetOneElemenDefault(row.type, definitions, row.variation) == NoError) ++count;
    return count;
}

namespace {

// A layer combination of 0 or less means none is in use, so none is put in force.
void PutLayerCombination(API_AttributeIndex layerCombination)
{
    if (layerCombination > 0) ACAPI_Navigator_ChangeCurrLayerComb(&layerCombination);
}

Int32 ResetListed(const GS::Array<API_Guid>& elements, const GS::Array<API_PropertyDefinition>& definitions,
                  GS::HashTable<API_Guid, Int32>& done)
{
    Int32 count = 0;
    for (const API_Guid& guid : elements) {
        if (done.ContainsKey(guid)) continue;
        // NothingToReset is not NoError either, so an element that was default already is not
        // entered in done and is looked at again if another database kind lists it.
        if (ResetOneElemen(guid, definitions) != NoError) continue;
        done.Add(guid, 1);
        ++count;
    }
    return count;
}

}  // namespace

// Resets the elements of the current database, or of every database of a kind that can be read and
// entered. A database that fails is reported and passed over. There is no switch back at the end:
// the last database entered stays current until ResetPropertyElement2Defult returns to the start.
Int32 ResetElementsInDB(GSType kind, const GS::Array<API_PropertyDefinition>& definitions,
                        API_AttributeIndex layerCombination, GS::HashTable<API_Guid, Int32>& done)
{
    if (kind == ResetKind_CurrentDatabase) {
        PutLayerCombination(layerCombination);
        GS::Array<API_Guid> elements;
        const GSErrCode err = ACAPI_Element_GetElemList(API_ZombieElemID, &elements);
        if (err != NoError) {
            report_error("ResetElementsInDB", "ACAPI_Element_GetElemList_1", err, APINULLGuid);
            return 0;
        }
        return ResetListed(elements, definitions, done);
    }
    GS::Array<API_DatabaseUnId> databases;
    GSErrCode err = ACAPI_Database_GetDatabasesOfKind(kind, &databases);
    if (err != NoError) {
        report_error("ResetElementsInDB", "ACAPI_Database", err, APINULLGuid);
        return 0;
    }
    Int32 count = 0;
    for (const API_DatabaseUnId& id : databases) {
        API_DatabaseInfo info;
        info.databaseUnId = id;
        err = ACAPI_Database_GetDatabaseInfo(&info);
        if (err != NoError) {
            report_error("ResetElementsInDB", "APIDb_GetDatabaseInfoID", err, APINULLGuid);
            continue;
        }
        err = ACAPI_Database_ChangeCurrentDatabase(&info);
        if (err != NoError) {
            report_error("ResetElementsInDB", "APIDb_ChangeCurrentDatabaseID", err, APINULLGuid);
            continue;
        }
        PutLayerCombination(layerCombination);
        GS::Array<API_Guid> elements;
        // API_ZombieElemID asks for elements of every type.
        err = ACAPI_Element_GetElemList(API_ZombieElemID, &elements);
        if (err != NoError) {
            report_error("ResetElementsInDB", "ACAPI_Element_GetElemList_2", err, APINULLGuid);
            continue;
        }
        count += ResetListed(elements, definitions, done);
    }
    return count;
}

Int32 ResetPropertyElement2Defult(const GS::Array<API_PropertyDefinition>& definitions)
{
    API_DatabaseInfo startDatabase;
    GSErrCode err = ACAPI_Database_GetCurrentDatabase(&startDatabase);
    if (err != NoError) {
        report_error("ResetPropertyElement2Defult", "APIDb_GetCurrentDatabaseID", err, APINULLGuid);
        // Without a known start there would be no way back, so nothing is reset.
        return 0;
    }
    GS::HashTable<API_Guid, Int32> done;
    Int32 count = 0;
    API_AttributeIndex layerCombination = 0;
    err = ACAPI_Navigator_GetCurrLayerComb(&layerCombination);
    // The same holds for the layer combination: when it cannot be read, no reset is tried and no
    // database is entered, but the closing report is still made.
    if (err != NoError) {
        report_error("ResetPropertyElement2Defult", "APIEnv_GetCurrLayerCombID", err, APINULLGuid);
    } else {
        count += ResetDefaultElements(definitions);
        for (const GSType kind : DatabaseKinds) count += ResetElementsInDB(kind, definitions, layerCombination, done);
        // The database goes back first, and the combination is put in force after it, in the
        // user's own database.
        err = ACAPI_Database_ChangeCurrentDatabase(&startDatabase);
        if (err != NoError) {
            report_error("ResetPropertyElement2Defult", "APIDb_ChangeCurrentDatabaseID", err, APINULLGuid);
        } else if (layerCombination > 0) {
            // 0 is no combination: there is nothing to put back, and the host refuses it.
            err = ACAPI_Navigator_ChangeCurrLayerComb(&layerCombination);
            if (err != NoError)
                report_error("ResetPropertyElement2Defult", "APIEnv_ChangeCurrLayerCombID", err, APINULLGuid);
        }
    }
    // The report gives the number of elements, while the returned count includes the tool defaults
    // as well: 3 defaults and 10 elements report 10 and return 13.
    if (done.GetSize() == 0)
        report_error("Reset property done", "", NoError, APINULLGuid);
    else
        report_error("Reset property done - ", GS::UniString::Printf(" %d", static_cast<int>(done.GetSize())), NoError,
                     APINULLGuid);
    return count;
}
