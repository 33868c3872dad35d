/*
 * Turns planned rows into placed elements, and afterwards deletes obsolete elements and writes the
 * queued values. For each row, SpecElements_Create fetches the place element, collects the row's
 * values, moves the GDL ones into the memo, creates the element at the running position and queues
 * the remaining values in writeSet. Those values reach the elements only when
 * SpecElements_RemoveObsolete writes the set, so that call must follow creation even with nothing
 * to delete. Failures are counted in a SpecRunResult, which may be null, and a failed row does not
 * stop the ones after it.
 */
#include "spec/SpecCreate.hpp"

#include "API/Stories.hpp"

#include "API/Classifications.hpp"
#include "API/ElementTool.hpp"
#include "API/ErrorCodes.hpp"
#include "API/LibraryParts.hpp"
#include "API/Stories.hpp"
#include "CommonFunction.hpp"
#include "ElementsReadWrite.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "spec/SpecPlace.hpp"
#include "spec/SpecRunResult.hpp"

namespace {

// Elements per line of a grid layout.
const UInt32 GridRowLength = 10;
// GDL text parameters hold 256 characters with the terminator.
const USize GdlTextLength = 255;

// Queues a value only if writeDict has a template for its key, since the template supplies
// everything except the data, type and validity. The first value for a key wins, so the order of
// calls in SpecRow_CollectWrites sets the precedence. Empty and unknown keys are dropped without a
// report.
void AddWrite(const GS::UniString& key, const ParamValueData& data, const ParamDict& writeDict, ParamDict& out)
{
    if (key.IsEmpty() || out.ContainsKey(key)) return;
    const ParamValue* templ = writeDict.GetPtr(key);
    if (templ == nullptr) return;
    ParamValue value = *templ;
    value.val = data;
    value.type = data.type;
    value.isValid = true;
    out.Add(key, value);
}

ParamValueData TextData(const GS::UniString& text)
{
    ParamValueData data;
    data.type = API_PropertyStringValueType;
    data.uniStringValue = text;
    return data;
}

// Sets a simple GDL parameter from a value by the parameter's type; false for types without one.
bool SetGdlParam(API_AddParType& param, const ParamValue& value)
{
    switch (param.typeID) {
        case APIParT_Length:
        case APIParT_Angle:
        case APIParT_RealNum:
        case APIParT_ColRGB:
        case APIParT_Intens:
        // Booleans take doubleValue like the real types, not boolValue or intValue.
        case APIParT_Boolean: param.value.real = value.val.doubleValue; return true;
        case APIParT_Integer:
        case APIParT_LineTyp:
        case APIParT_Mater:
        case APIParT_FillPat:
        case APIParT_PenCol:
        case APIParT_BuildingMaterial:
        // Whole numbers are widened to double because these parameter types are also stored in
        // value.real.
        case APIParT_Profile: param.value.real = static_cast<double>(value.val.intValue); return true;
        case APIParT_CString:
        // Longer texts are cut to 255 characters, which leaves room for the terminator.
        case APIParT_Title: param.value.uStr = value.val.uniStringValue.GetPrefix(GdlTextLength); return true;
        default: return false;
    }
}

// Adds one failure to the stage chosen by the member pointer; the caller has already counted the
// attempt. A primary failure sets hasPrimaryError, which makes SpecElements_Create return
// APIERR_GENERAL, while any other failure only sets hasRecoveryError.
void CountFailure(SpecRunResult* result, SpecStageCounts SpecRunResult::*stage, bool primary)
{
    if (result == nullptr) return;
    (result->*stage).failed++;
    if (primary) {
        result->hasPrimaryError = true;
        result->hasUnconfirmedCreate = true;
    } else {
        result->hasRecoveryError = true;
    }
}

// Tries the group call first and falls back to the group tool. Both tries count as one attempt,
// and a failure is recorded only when the second one fails too. The elements stay in place
// ungrouped in that case.
void GroupRuleElements(const GS::Array<API_Guid>& elements, SpecRunResult* result)
{
    if (result != nullptr) result->grouping.attempted++;
    API_Guid groupGuid = APINULLGuid;
    if (ACAPI_ElementGroup_Create(elements, &groupGuid, nullptr) == NoError) {
        if (result != nullptr) result->grouping.succeeded++;
        return;
    }
    const GSErrCode err = ACAPI_Element_Tool(elements, APITool_Group, nullptr);
    if (err == NoError) {
        if (result != nullptr) result->grouping.succeeded++;
        return;
    }
    CountFailure(result, &SpecRunResult::grouping, false);
    report_error("Spec", "ACAPI_ElementGroup_Create", err, APINULLGuid);
}

// Runs each new element's parameter script, reading the header first because only the GUID was
// kept. An error in either call counts as one failure for that element, and the loop goes on with
// the next.
void RunParameterScripts(const GS::Array<API_Guid>& created, SpecRunResult* result)
{
    for (const API_Guid& guid : created) {
        if (result != nullptr) result->gdl.attempted++;
        API_Elem_Head head;
        head.guid = guid;
        GSErrCode err = ACAPI_Element_GetHeader(&head);
        if (err == NoError) err = ACAPI_LibraryManagement_RunGDLParScript(&head, 0);
        if (err == NoError) {
            if (result != nullptr) result->gdl.succeeded++;
            continue;
        }
        CountFailure(result, &SpecRunResult::gdl, false);
        report_error("Spec", "APIAny_RunGDLParScriptID", err, APINULLGuid);
    }
}

// Fills the memo's simple parameters that the values hold and takes those keys out of them.
void ApplyGdlValues(API_ElementMemo& memo, ParamDict& values, Spec::SpecElementDump* dump)
{
    for (API_AddParType& param : memo.params) {
        // Array parameters are passed over, so a value held under such a name stays in the values
        // and is queued with the rest.
        if (param.typeMod != API_ParSimple) continue;
        // Value keys hold the parameter name in lower case: a parameter Show_Type is looked up as
        // "{@gdl:show_type}".
        const GS::UniString key = "{@gdl:" + param.name.ToLowerCase() + "}";
        const ParamValue* value = values.GetPtr(key);
        if (value == nullptr) continue;
        const bool set = SetGdlParam(param, *value);
        // The key goes even when the type could not be set, so the value is not queued for writing
        // again after creation. The dump lists only parameters that were really set.
        values.Delete(key);
        if (set && dump != nullptr) SpecDump_AddGdlParam(param, *dump);
    }
}

}  // namespace

// Collects the GUID marker, the rule name marker, plain outputs and sums in that order. As
// AddWrite keeps the first value for a key, an output slot named like a marker cannot replace the
// marker, and a sum cannot replace a plain output of the same name.
void SpecRow_CollectWrites(const Spec::Element& row, const ParamDict& writeDict, ParamDict& out)
{
    if (!row.guid_paramrawname.IsEmpty()) {
        GS::UniString joined;
        for (const API_Guid& guid : row.elements) {
            if (!joined.IsEmpty()) joined += ";";
            joined += APIGuidToString(guid);
        }
        // The GUIDs are joined with ";", the separator SourcesDiffer splits on when a later run
        // compares the sources.
        AddWrite(row.guid_paramrawname, TextData(SortTextPartsJoined(joined, ";")), writeDict, out);
    }
    if (!row.name_paramrawname.IsEmpty() && !row.rule_name_value.IsEmpty())
        AddWrite(row.name_paramrawname, TextData(row.rule_name_value), writeDict, out);
    for (const Spec::OutputSlot& slot : row.out) {
        if (slot.is_sum) continue;
        AddWrite(slot.name, slot.value.val, writeDict, out);
    }
    for (const Spec::OutputSlot& slot : row.out) {
        if (!slot.is_sum) continue;
        ParamValueData data = slot.value.val;
        // The template may be null here; AddWrite then drops the sum.
        const ParamValue* templ = writeDict.GetPtr(slot.name);
        // Sums written into text properties go as text.
        if (templ != nullptr && templ->fromProperty && DefinitionOf(*templ).valueType == API_PropertyStringValueType)
            data.type = API_PropertyStringValueType;
        AddWrite(slot.name, data, writeDict, out);
    }
}

// Picks the steps from the place element's parameters in falling priority: show_type, then the row
// height alone, then the parameters A and B. With show_type 1 and a row height of 0.5 the steps
// are 0 and 0.5 and the rows stack; with show_type 2 or 3 the column width becomes the x step and
// the rows form a grid. Without parameters the steps keep the values the caller passed in.
bool SpecPlace_RowStep(const API_Element& /*element*/, const API_ElementMemo& memo, double& xStep, double& yStep)
{
    if (memo.params.IsEmpty()) return false;
    bool hasRow = false, hasColumn = false, hasShow = false;
    double rowHeight = 0.0, columnWidth = 0.0;
    Int32 showType = 0;
    for (const API_AddParType& param : memo.params) {
        const GS::UniString name = param.name.ToLowerCase();
        if (!hasRow && name == "quillmark_spec_hrow") {
            rowHeight = param.value.real;
            hasRow = true;
        } else if (!hasColumn && name == "quillmark_spec_bcol") {
            columnWidth = param.value.real;
            hasColumn = true;
        } else if (!hasShow && name == "show_type") {
            showType = DoubleToInt32(param.value.real, "Spec", "параметр show_type");
            hasShow = true;
        }
        // All three values are independent of parameter order, so the search can end once each has
        // been found.
        if (hasRow && hasColumn && hasShow) break;
    }
    if (hasShow && showType == 1) {
        xStep = 0.0;
        yStep = rowHeight;
        return true;
    }
    if (hasShow && (showType == 2 || showType == 3)) {
        xStep = columnWidth;
        yStep = rowHeight;
        return false;
    }
    // Reached when show_type is absent or outside 1 to 3; a row height by itself is enough for a
    // column.
    if (hasRow) {
        xStep = 0.0;
        yStep = rowHeight;
        return true;
    }
    // The last resort uses the object's own size, A along x and B along y. A step whose parameter
    // is absent stays as it came in.
    bool hasA = false, hasB = false;
    for (const API_AddParType& param : memo.params) {
        const GS::UniString name = param.name.ToLowerCase();
        if (!hasA && name == "a") {
            xStep = param.value.real;
            hasA = true;
        } else if (!hasB && name == "b") {
            yStep = param.value.real;
            hasB = true;
        }
        if (hasA && hasB) break;
    }
    // A column width without a row height still sets the distance along x.
    if (hasColumn) xStep = columnWidth;
    return false;
}

GSErrCode SpecElements_Create(const GS::Array<SpecRowTable>& createTables, const ParamDict& writeDict,
                              ParamDictByElement& writeSet, double x, double y, SpecRunResult* result,
                              GS::Array<UInt32>* counts)
{
    // True only with a result given, so the dump can be pushed into result below without another
    // null check.
    const bool dumping = result != nullptr && result->includeParameters;
    GS::Array<UInt32> localCounts;
    double posX = x;
    double posY = y;
    double xStep = 0.0;
    double yStep = 0.0;
    UInt32 created = 0;
    GS::Array<API_Guid> allCreated;
    API_StoryInfo stories;
    // If the story settings cannot be read, new elements keep the floor index of the place
    // element.
    const bool storyKnown = ACAPI_ProjectSetting_GetStorySettings(&stories) == NoError;
    for (const SpecRowTable& table : createTables) {
        // One counter is pushed per table, also for an empty one, so the counts line up with
        // createTables by index.
        localCounts.Push(0);
        GS::Array<API_Guid> ruleElements;
        for (const auto& entry : table) {
            const Spec::Element& row = entry.value;
            API_Element element;
            API_ElementMemo memo;
            GS::Array<GS::Pair<API_Guid, API_Guid>> classifications;
            const GSErrCode placeErr = SpecPlace_GetElement(row.favorite_name, element, memo, classifications);
            if (result != nullptr) result->create.attempted++;
            if (placeErr != NoError) {
                CountFailure(result, &SpecRunResult::create, true);
                report_error("Spec", "ACAPI_Element_GetDefaults", placeErr, APINULLGuid);
                continue;
            }
            if (storyKnown) element.header.floorInd = stories.actStory;
            UnhideUnlockElementLayerOfHead(element.header);
            const bool column = SpecPlace_RowStep(element, memo, xStep, yStep);

            ParamDict values;
            SpecRow_CollectWrites(row, writeDict, values);
            Spec::SpecElementDump dump;
            if (dumping) {
                dump.favoriteName = row.favorite_name;
                dump.sourceElement = row.elements;
                SpecDump_AddProperties(values, dump);
            }
            // Must run before ACAPI_Element_Create, as the memo carries the GDL values into the
            // new element.
            ApplyGdlValues(memo, values, dumping ? &dump : nullptr);

            element.object.pos.x = posX;
            element.object.pos.y = posY;
            const GSErrCode err = ACAPI_Element_Create(&element, &memo);
            // Comes before the error check so that the memo's handles are released on failure as
            // well as on success.
            ACAPI_DisposeElemMemoHdls(&memo);
            if (err != NoError) {
                CountFailure(result, &SpecRunResult::create, true);
                report_error("Spec", "ACAPI_Element_Create", err, APINULLGuid);
                continue;
            }
            if (result != nullptr) result->create.succeeded++;
            const API_Guid guid = element.header.guid;
            // Classifications need the GUID that creation has just assigned. A failure here is
            // reported but does not count against the row.
            for (const auto& pair : classifications) {
                const GSErrCode classErr = ACAPI_Element_AddClassificationItem(guid, pair.second);
                if (classErr != NoError) report_error("Spec", "ACAPI_Element_AddClassificationItem", classErr, guid);
            }
            localCounts[localCounts.GetSize() - 1]++;
            allCreated.Push(guid);
            created++;
            // The position moves only after a successful creation, so a failed row leaves no gap.
            // In a column y grows by one step per element. In a grid starting at x = 0 with steps
            // 2 and 1, the first ten elements stand at x = 0 to 18, and the eleventh returns to x
            // = 0 with y = 1.
            if (column) {
                posY += yStep;
            } else if (created % GridRowLength == 0) {
                posX = x;
                posY += yStep;
            } else {
                posX += xStep;
            }
            if (dumping) {
                dump.guid = guid;
                result->created.Push(dump);
            }
            writeSet.Put(guid, values);
            ruleElements.Push(guid);
        }
        // A single element needs no group.
        if (ruleElements.GetSize() >= 2) GroupRuleElements(ruleElements, result);
        // Two empty row positions between rules in a column.
        posY += 2.0 * yStep;
    }
    // The scripts run only after the last element of all rules exists.
    RunParameterScripts(allCreated, result);
    // The counts are true also after a failed row: the summary says how many of a rule's rows
    // were created.
    if (counts != nullptr) *counts = localCounts;
    if (result != nullptr && result->hasPrimaryError) return APIERR_GENERAL;
    return NoError;
}

// The old elements are deleted in one call, so the counts record either all of them as removed or
// all as failed. The write set is written even after a failed delete, because it also holds the
// values of the new elements.
GSErrCode SpecElements_RemoveObsolete(const GS::Array<API_Guid>& toDelete, ParamDictByElement& writeSet,
                                      SpecRunResult* result)
{
    GSErrCode err = NoError;
    if (!toDelete.IsEmpty()) {
        err = ACAPI_Element_Delete(toDelete);
        const Int32 size = static_cast<Int32>(toDelete.GetSize());
        if (result != nullptr) {
            result->deleteOld.attempted = size;
            if (err != NoError) {
                result->deleteOld.failed = size;
                result->hasRecoveryError = true;
            } else {
                result->deleteOld.succeeded = size;
            }
        }
        // Called after a success too, with NoError as the code, so the number removed is reported
        // either way.
        report_error("Spec", GS::UniString::Printf("Removed %d obsolete spec elements", size), err, APINULLGuid);
    }
    ParamHelpers::ElementsWrite(writeSet);
    return err;
}

// Leaves out invalid values and GDL keys; the latter are added by SpecDump_AddGdlParam once they
// are set in the memo.
void SpecDump_AddProperties(const ParamDict& values, Spec::SpecElementDump& dump)
{
    for (const auto& entry : values) {
        if (!entry.value.isValid || entry.key.BeginsWith("{@gdl:")) continue;
        dump.property.Put(entry.key, ParamValue_ToDumpText(entry.value));
    }
}

void SpecDump_AddGdlParam(const API_AddParType& param, Spec::SpecElementDump& dump)
{
    const GS::UniString key = "{@gdl:" + param.name.ToLowerCase() + "}";
    if (param.typeID == APIParT_CString || param.typeID == APIParT_Title) {
        dump.gdlParameter.Put(key, param.value.uStr);
        return;
    }
    // The format %g keeps six significant digits, so 1234.5678 is dumped as 1234.57.
    dump.gdlParameter.Put(key, GS::UniString::Printf("%g", param.value.real));
}

// Gives a value's text by its data type, with numbers in their own format string and booleans as 1
// or 0. Types without a case give an empty text.
GS::UniString ParamValue_ToDumpText(const ParamValue& value)
{
    switch (value.val.type) {
        case API_PropertyIntegerValueType:
            return NumToString(static_cast<double>(value.val.intValue), value.val.formatstring);
        case API_PropertyRealValueType: return NumToString(value.val.doubleValue, value.val.formatstring);
        case API_PropertyStringValueType: return value.val.uniStringValue;
        case API_PropertyBooleanValueType: return value.val.boolValue ? "1" : "0";
        case API_PropertyGuidValueType: return APIGuidToString(value.val.guidValue);
        default: return GS::UniString();
    }
}
