/*
 * Runs the specification rules once: it chooses where the rules come from, plans which elements to
 * create, rewrite or delete, and applies the plan in one undoable command. Spec_Run tries the
 * selection, then the default elements, then what is visible, and hands the outcome to SpecAll in
 * a SpecRun, the state shared by the steps. The steps depend on their order: read requests are
 * gathered before the single read, rows are planned from the values read, and the write set is
 * filled before the command uses it. Without a place point the run is interactive, with progress,
 * dialogs and a click for the position; with one it asks the user nothing here. Failures come back
 * as an error code, in many cases with a stage and messages in the result.
 */
#include "spec/Spec.hpp"

#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementTool.hpp"
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Navigation.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Selection.hpp"
#include "API/Undo.hpp"
#include "API/UserInput.hpp"
#include "CommonFunction.hpp"
#include "ElementTypes.hpp"
#include "ElementsReadWrite.hpp"
#include "PropertyCache.hpp"
#include "RelatedElements.hpp"
#include "Reporter.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"
#include "spec/SpecCreate.hpp"
#include "spec/SpecDialogs.hpp"
#include "spec/SpecPlace.hpp"
#include "spec/SpecProcess.hpp"
#include "spec/SpecRuleKeys.hpp"
#include "spec/SpecRulesOnElements.hpp"
#include "spec/SpecRunResult.hpp"

namespace {

const char* const FunctionName = "Spec";
constexpr API_ElemFilterFlags VisibleFilter = 0x1402;
constexpr GSErrCode ErrFailed = APIERR_GENERAL;                            // 0x81060001
constexpr GSErrCode ErrCancelled = static_cast<GSErrCode>(0x81060003);     // the user cancelled
constexpr GSErrCode ErrRulesNotFound = static_cast<GSErrCode>(0x81060068);  // requested names match no rule
// The test against this is strict: 19 faulty elements are highlighted and selected, 20 are only
// counted in the report.
constexpr UInt32 MaxHighlighted = 20;

// Items of the message list.
constexpr Int32 MessageRulesNotFound = 42;
constexpr Int32 MessageNoReads = 43;
constexpr Int32 MessageNoWrites = 44;
constexpr Int32 MessageNothingToDo = 45;
constexpr Int32 MessagePlaceKeysMissing = 65;
constexpr Int32 MessageAllRelevant = 67;

// The null guid means the entry is tied to no element. Leaving the code at NoError makes it a
// plain note, such as the source the rules were taken from.
void Report(const GS::UniString& text, GSErrCode code = NoError, const char* function = FunctionName)
{
    report_error(function, text, code, APINULLGuid);
}

// Asked again at each step instead of being stored, because the flags can change between steps:
// FindRules rewrites requested, and the later steps receive the rules as modifiable.
bool IsActive(const Spec::SpecRule& rule) { return rule.is_valid && rule.requested && rule.place_params_ok; }

GS::Array<API_Guid> Keys(const ParamDictByElement& byElement)
{
    GS::Array<API_Guid> keys;
    for (const auto& entry : byElement) keys.Push(entry.key);
    return keys;
}

// What one run holds from its start to its end.
struct SpecRun {
    // The reference members own nothing. Spec_Run declares the objects behind them before the run
    // and keeps them until the summary is shown, so a SpecRun must not outlive that call.
    const SyncSettings& settings;
    const GS::Array<API_Guid>& sources;
    SpecRuleTable& rules;
    const GS::HashTable<API_Guid, bool>& selected;
    const GS::Array<GS::UniString>* ruleNames;
    const API_Coord* placePoint;
    // Null when a caller gives a place point but no result, so each use has to test it. An
    // interactive run has one, since Spec_Run then supplies its own.
    SpecRunResult* result;
    bool interactive;

    SpecRun(const SyncSettings& settings_, const GS::Array<API_Guid>& sources_, SpecRuleTable& rules_,
            const GS::HashTable<API_Guid, bool>& selected_, const GS::Array<GS::UniString>* ruleNames_,
            const API_Coord* placePoint_, SpecRunResult* result_)
        : settings(settings_),
          sources(sources_),
          rules(rules_),
          selected(selected_),
          ruleNames(ruleNames_),
          placePoint(placePoint_),
          result(result_),
          interactive(placePoint_ == nullptr)
    {
    }

    Spec::ReadContext read;  // its params are the read requests until they are read
    // Filled by RegisterReads for the active rules, then used to find the place markers and to
    // pick the values written to modified and created elements.
    ParamDict writeDict;
    // Keyed by favorite name, so rules that share a favorite share one map.
    GS::HashTable<GS::UniString, SpecPlaceMap> placeMaps;
    // Collected over the rules checked, so that one message can list the absent keys together.
    GS::HashTable<GS::UniString, bool> missing;
    GS::Array<API_Guid> existing;
    // createNames[i] names the rule of createPlans[i], and modifyNames and deletedNames follow
    // modifyPlans and deleteList in the same way. Push to both arrays of a pair or the statistics
    // go to the wrong rule.
    GS::Array<SpecRowTable> createPlans;
    GS::Array<GS::UniString> createNames;
    GS::Array<SpecRowTable> modifyPlans;
    GS::Array<GS::UniString> modifyNames;
    GS::Array<API_Guid> deleteList;
    GS::Array<GS::UniString> deletedNames;
    GS::HashTable<API_Guid, bool> errorElements;
    // Values to write, by element. PlanModifications adds the placed elements first and creation
    // adds the new ones; its keys are later the elements to synchronise.
    ParamDictByElement writeSet;
    Int32 writeCount = 0;
    Int32 progress = 0;
    bool anySyncExisting = false;
    // filled inside the undoable command
    bool locked = false;
    // A difference in the size of writeSet, not a sum of createdCounts, which holds the counts per
    // plan in the order of createPlans.
    Int32 created = 0;
    GS::Array<UInt32> createdCounts;
    API_Coord point;

    // Keeps one stage only, so a later call replaces an earlier one. It neither stops the run nor
    // returns a code; the caller still has to return its error.
    void Fail(Int32 stage)
    {
        if (result != nullptr) result->prepareFailureStage = stage;
    }
    // Localised messages go to the user of an interactive run only.
    void UserMessage(const GS::UniString& text)
    {
        if (interactive && result != nullptr) SpecRunResult_AddMessage(*result, text);
    }
    // Unlike UserMessage, this also reaches the result of a run that is not interactive.
    void Message(const GS::UniString& text)
    {
        if (result != nullptr) SpecRunResult_AddMessage(*result, text);
    }
    // True when the user asked to stop.
    bool Cancelled(const GS::UniString& text)
    {
        // The order of the test matters: a run that is not interactive returns before StepProgress
        // is called, so it shows no progress and cannot be cancelled here.
        if (!interactive || !StepProgress(text, progress)) return false;
        Fail(SpecFail_CanceledByUser);
        return true;
    }
};

// Steps 4 and 5: the rules of the source elements, then the requested names.
GSErrCode FindRules(SpecRun& run)
{
    // Empty sources are no error: the rules were then already put in the table from the default
    // elements. Otherwise one source that yields rules is enough, but the loop still goes through
    // the rest to gather theirs.
    if (!run.sources.IsEmpty()) {
        bool anyRead = false;
        for (const API_Guid& elemGuid : run.sources)
            if (SpecRules_FromElement(elemGuid, run.rules) == NoError) anyRead = true;
        if (!anyRead) {
            Report("Rules not found", ErrFailed);
            run.Fail(SpecFail_RulesNotFound);
            run.UserMessage(GetMessageText(MessageRulesNotFound));
            return ErrFailed;
        }
    }
    // A null list leaves the requested flags as they were read. A given list replaces them for
    // usable rules, so a rule that was on goes off when its name is absent, and an empty list
    // matches nothing and ends with ErrRulesNotFound.
    if (run.ruleNames != nullptr) {
        bool anyRequested = false;
        for (auto& entry : run.rules) {
            Spec::SpecRule& rule = entry.value;
            if (!rule.is_valid || !rule.place_params_ok) continue;
            rule.requested = run.ruleNames->Contains(rule.name);
            anyRequested = anyRequested || rule.requested;
        }
        if (!anyRequested) {
            Report("Requested rules not found", ErrRulesNotFound);
            return ErrRulesNotFound;
        }
    }
    return NoError;
}

// Steps 6 and 7.
GSErrCode RegisterReads(SpecRun& run)
{
    // Both dictionaries are shared by the rules, so the checks below fail only when the active
    // rules together ask for nothing to read or nothing to write.
    for (auto& entry : run.rules)
        if (IsActive(entry.value)) SpecRule_RegisterReads(entry.value, run.read.params, run.writeDict);
    if (run.read.params.IsEmpty()) {
        Report("Parameters for read not found", ErrFailed);
        run.Fail(SpecFail_ReadParamsNotFound);
        run.UserMessage(GetMessageText(MessageNoReads));
        return ErrFailed;
    }
    if (run.writeDict.IsEmpty()) {
        Report("Parameters for write not found", ErrFailed);
        run.Fail(SpecFail_WriteParamsNotFound);
        run.UserMessage(GetMessageText(MessageNoWrites));
        return ErrFailed;
    }
    return NoError;
}

// Step 9.3: placed elements of a rule that keeps them in step.
void FindExistingElements(SpecRun& run, Spec::SpecRule& rule)
{
    ParamValue nameValue;
    // A name property the cache does not know ends the search quietly: the rule stays in the run,
    // just without existing elements.
    if (!PropertyCache::Instance().GetParamValue(rule.name_paramrawname, nameValue)) return;
    GS::Array<API_Guid> found;
    GetElementByPropertyDescription(DefinitionOf(nameValue), rule.rule_name_value.ToLowerCase(), found);
    // Everything found is noted here, whatever SpecRule_SetExistingElements then keeps for the
    // rule, because SpecRun_UpdateElements prepares the whole list before it changes anything.
    for (const API_Guid& guid : found) run.existing.Push(guid);
    SpecRule_SetExistingElements(rule, found, run.selected);
    // The placed elements' own parameters join the read requests, which is why this has to happen
    // before SpecAll reads them.
    if (!rule.existing_elements.IsEmpty())
        SpecRule_RequestWriteParams(rule, rule.existing_elements, run.read.params);
}

// Steps 9 and 10.
GSErrCode CheckPlaceElements(SpecRun& run)
{
    for (auto& entry : run.rules) {
        Spec::SpecRule& rule = entry.value;
        // place_params_ok is left out of this test, unlike in IsActive, since the place parameters
        // are what is being checked here.
        if (!rule.is_valid || !rule.requested) continue;
        if (!run.placeMaps.ContainsKey(rule.favorite_name)) {
            SpecPlaceMap map;
            SpecPlace_ReadMap(rule.favorite_name, map, nullptr);
            run.placeMaps.Add(rule.favorite_name, map);
        }
        const SpecPlaceMap& map = run.placeMaps.Get(rule.favorite_name);
        // Stays false when the parameter check fails, so existing elements are looked up only for
        // a rule whose place element passed the check and whose markers were found.
        bool markersFound = false;
        if (SpecRule_CheckPlaceParams(rule, map, run.missing))
            markersFound = SpecRule_FindPlaceMarkers(rule, map, run.writeDict);
        if (rule.sync_existing && !rule.name_paramrawname.IsEmpty() && markersFound) FindExistingElements(run, rule);
    }
    if (run.missing.IsEmpty()) return NoError;
    GS::UniString list;
    for (const auto& entry : run.missing) {
        // Works on a copy to make the key readable: "{@a:b}" loses its braces and "@" and becomes
        // "a : b".
        GS::UniString key = entry.key;
        key.DeleteAll("{@");
        key.DeleteAll("}");
        key.ReplaceAll(":", " : ");
        list += key + "\n";
    }
    Report("Can't find parameters in place element: " + list);
    run.Fail(SpecFail_PlaceParamsNotFound);
    run.UserMessage(GetMessageText(MessagePlaceKeysMissing) + "\n" + list);
    return ErrFailed;
}

// Step 13.
void ProcessRules(SpecRun& run)
{
    for (auto& entry : run.rules) {
        Spec::SpecRule& rule = entry.value;
        if (!IsActive(rule)) continue;
        SpecRowTable createTable;
        SpecRowTable modifyTable;
        // SpecRule_Process appends to one list for all rules, so the size before the call marks
        // where this rule's entries begin. With 3 entries before and 5 after, the rule's name is
        // pushed twice, for indexes 3 and 4.
        const UIndex deletedBefore = run.deleteList.GetSize();
        run.writeCount += static_cast<Int32>(SpecRule_Process(rule, run.read, createTable, modifyTable, run.deleteList,
                                                              run.errorElements, run.interactive, run.result));
        // Empty tables are not stored, so an empty createPlans means that no rule has anything to
        // create, which SpecAll relies on when it decides whether to ask for a point.
        if (!createTable.IsEmpty()) {
            run.createPlans.Push(createTable);
            run.createNames.Push(rule.name);
        }
        if (!modifyTable.IsEmpty()) {
            run.modifyPlans.Push(modifyTable);
            run.modifyNames.Push(rule.name);
        }
        for (UIndex i = deletedBefore; i < run.deleteList.GetSize(); ++i) run.deletedNames.Push(rule.name);
        run.anySyncExisting = run.anySyncExisting || rule.sync_existing;
    }
}

// Step 14.
void CountPlans(SpecRun& run)
{
    SpecRunResult* result = run.result;
    if (result == nullptr) return;
    for (UIndex i = 0; i < run.createPlans.GetSize(); ++i) {
        result->elementsToCreate += static_cast<Int32>(run.createPlans[i].GetSize());
        // Assigned, not added, because a rule has at most one create plan and one modify plan;
        // deletions are counted one name at a time. The created figures are still only planned and
        // SpecAll replaces them after the command.
        result->stats[SpecRunResult_RuleIndex(*result, run.createNames[i])].created =
            static_cast<Int32>(run.createPlans[i].GetSize());
    }
    for (UIndex i = 0; i < run.modifyPlans.GetSize(); ++i) {
        result->elementsToModify += static_cast<Int32>(run.modifyPlans[i].GetSize());
        result->stats[SpecRunResult_RuleIndex(*result, run.modifyNames[i])].modified =
            static_cast<Int32>(run.modifyPlans[i].GetSize());
    }
    result->elementsToDelete = static_cast<Int32>(run.deleteList.GetSize());
    for (const GS::UniString& name : run.deletedNames) result->stats[SpecRunResult_RuleIndex(*result, name)].deleted += 1;
    // The returned index is dropped: the call is made for its effect on the result, also for
    // active rules that planned nothing.
    for (const auto& entry : run.rules)
        if (IsActive(entry.value)) SpecRunResult_RuleIndex(*result, entry.value.name);
    if (result->includeParameters) result->deleted = run.deleteList;
}

// Step 16: the elements with missing or invalid values stop the run.
GSErrCode ShowErrorElements(SpecRun& run)
{
    // SpecAll calls this before the write set is filled and before the undoable command, and each
    // path returns ErrFailed, so faulty values leave the existing elements unmodified.
    const UInt32 count = run.errorElements.GetSize();
    if (run.interactive && count < MaxHighlighted) {
        GS::HashSet<API_Guid> elements;
        GS::Array<API_Neig> neigs;
        GS::Array<API_Guid> guids;
        for (const auto& entry : run.errorElements) {
            elements.Add(entry.key);
            guids.Push(entry.key);
            API_Neig neig;
            neig.guid = entry.key;
            neigs.Push(neig);
        }
        HighlightElementSet(elements);
        // The view moves only if the selection succeeded.
        if (ACAPI_Selection_Select(neigs, true) == NoError) ACAPI_View_ZoomToElements(guids);
    }
    Report(GS::UniString::Printf("Too many element for highlight - %d", static_cast<int>(count)));
    run.Fail(SpecFail_TooManyErrorElements);
    run.Message(GS::UniString::Printf("Too many elements with error - %d", static_cast<int>(count)));
    return ErrFailed;
}

// Step 17: the placed elements to rewrite go into the write set, highlighted.
void PlanModifications(SpecRun& run)
{
    if (run.modifyPlans.IsEmpty()) return;
    if (run.interactive) ACAPI_UserInput_ClearElementHighlight();
    API_RGBAColor colour;
    colour.f_red = 0.8;
    colour.f_green = 0.0;
    colour.f_blue = 0.0;
    colour.f_alpha = 0.5;
    GS::HashTable<API_Guid, API_RGBAColor> highlight;
    // The per-element dump is made only on request, as it copies the properties of each modified
    // element into the result.
    const bool dump = run.result != nullptr && run.result->includeParameters;
    for (const SpecRowTable& table : run.modifyPlans) {
        for (const auto& entry : table) {
            const Spec::Element& row = entry.value;
            ParamDict values;
            // The values come from the row itself, so this still works although SpecAll has
            // already emptied the read data.
            SpecRow_CollectWrites(row, run.writeDict, values);
            run.writeSet.Put(row.placed_guid, values);
            highlight.Put(row.placed_guid, colour);
            if (!dump) continue;
            Spec::SpecElementDump elementDump;
            elementDump.guid = row.placed_guid;
            elementDump.favoriteName = row.favorite_name;
            elementDump.sourceElement = row.elements;
            SpecDump_AddProperties(values, elementDump);
            run.result->modified.Push(elementDump);
        }
    }
    if (run.interactive) ACAPI_UserInput_SetElementHighlight(highlight);
}

// The rows and values of the run are written by now; the synchronisation after it needs the room.
void ReleasePlans(SpecRun& run)
{
    run.writeSet = {};
    run.createPlans = {};
    run.modifyPlans = {};
    run.placeMaps = {};
    run.errorElements = {};
}

// Step 22: everything the run changes, as one undo step.
GSErrCode SpecRun_UpdateElements(SpecRun& run)
{
    // Preparation comes first so that locked elements end the command before anything is created
    // or removed. The locked flag lets SpecAll tell this case from other errors of the command.
    if (!run.existing.IsEmpty()) {
        GS::HashSet<API_Guid> existing;
        for (const API_Guid& guid : run.existing) existing.Add(guid);
        Int32 status = PrepareStatus::Ready;
        if (!PrepareElementsForUpdate(existing, status)) {
            run.locked = true;
            return ErrFailed;
        }
    }
    if (!run.createPlans.IsEmpty()) {
        // The write set may already hold the modified elements, so its growth gives the number
        // created: 3 entries before and 13 after mean 10 new elements.
        const Int32 before = static_cast<Int32>(run.writeSet.GetSize());
        SpecElements_Create(run.createPlans, run.writeDict, run.writeSet, run.point.x, run.point.y, run.result,
                            &run.createdCounts);
        run.created = static_cast<Int32>(run.writeSet.GetSize()) - before;
        if (run.result != nullptr) run.result->elementsToCreate = run.created;
    }
    return SpecElements_RemoveObsolete(run.deleteList, run.writeSet, run.result);
}

GSErrCode SpecAll(SpecRun& run)
{
    if (run.result != nullptr) {
        // This flag is the caller's request carried inside the result, so it must survive the
        // clearing; CountPlans and PlanModifications read it later.
        const bool includeParameters = run.result->includeParameters;
        *run.result = SpecRunResult();
        run.result->includeParameters = includeParameters;
    }
    const Int64 start = ACAPI_GetClockMilliseconds();
    if (run.interactive) {
        const GS::UniString title = "SpecAll";
        const Int32 nPhase = 1;
        ACAPI_ProcessWindow_InitProcessWindow(&title, &nPhase);
    }
    const CloseProcessWindowGuard closeWindow(run.interactive);
    if (run.Cancelled(GS::UniString::Printf("Get rule from %d elements", static_cast<int>(run.sources.GetSize()))))
        return ErrCancelled;

    GSErrCode err = FindRules(run);
    if (err == NoError) err = RegisterReads(run);
    if (err != NoError) return err;
    if (run.Cancelled(
            GS::UniString::Printf("Reading parameters from %d elements", static_cast<int>(run.read.params.GetSize()))))
        return ErrCancelled;
    // Has to precede the read, because it adds requests for the elements already placed. It also
    // comes before the dialog, so the user is not asked to choose rules when place parameters are
    // missing.
    err = CheckPlaceElements(run);
    if (err != NoError) return err;
    if (run.interactive && !SpecRules_SelectDialog(run.rules)) {
        Report("Execution interrupted by user");
        run.Fail(SpecFail_CanceledByUser);
        return ErrCancelled;
    }
    // From here run.read.params holds values instead of requests; anything registered later would
    // not be read.
    ParamHelpers::ElementsReadWithComponents(run.read.params, run.read.composites, run.read.listData, true, true);
    ProcessRules(run);
    // Must follow ProcessRules, the last step that uses the read data.
    run.read = {};  // the rows hold what they need of it; creation needs the room
    CountPlans(run);

    const GroupSuspensionGuard suspension;  // switched back on every return below
    if (!run.errorElements.IsEmpty()) return ShowErrorElements(run);
    PlanModifications(run);
    // The last progress stop before the model is changed; after it the user can still back out at
    // the click for the position.
    if (run.Cancelled(GS::UniString::Printf("Create %d elements", static_cast<int>(run.writeCount)))) return ErrCancelled;
    if (run.createPlans.IsEmpty() && run.modifyPlans.IsEmpty() && run.deleteList.IsEmpty()) {
        Report("Elements list empty");
        run.Fail(SpecFail_EmptyElementsList);
        GS::UniString text = GetMessageText(MessageNothingToDo);
        // Added when at least one processed rule keeps its placed elements in step, since an empty
        // plan can then mean that they are up to date.
        if (run.anySyncExisting) text += "\n" + GetMessageText(MessageAllRelevant);
        run.UserMessage(text);
        return ErrFailed;
    }

    const Int64 pickTime = ACAPI_GetClockMilliseconds();
    // A point is needed only for new elements, so a run that just modifies or deletes does not ask
    // for a click. A given placePoint is taken as it is.
    if (!run.createPlans.IsEmpty()) {
        if (run.placePoint != nullptr) {
            run.point = *run.placePoint;
        } else if (!run.interactive || !PickPoint("Click the lower corner of the spec elements creation", run.point)) {
            return ErrCancelled;
        }
    }
    GSErrCode commandErr = NoError;
    // Existing elements alone are enough to enter the command, even with nothing to create or
    // delete.
    const bool nothingToDo = run.createPlans.IsEmpty() && run.deleteList.IsEmpty() && run.existing.IsEmpty();
    if (!nothingToDo) {
        // An error other than the lock does not end the run at once: unless the check for nothing
        // created returns first, statistics and synchronisation still follow and the code is
        // returned at the end.
        commandErr = ACAPI_CallUndoableCommand("Update spec elements", [&run]() { return SpecRun_UpdateElements(run); });
        if (run.locked) {
            const GS::UniString text = "Existing spec elements are locked and cannot be unlocked";
            if (run.result != nullptr) run.result->hasRecoveryError = true;
            run.Fail(SpecFail_ExistingElementsLocked);
            run.Message(text);
            Report(text, commandErr);
            return ErrFailed;
        }
        // Creating nothing is a failure only when creation was the whole job; with modifications
        // or deletions planned the run goes on.
        if (!run.createPlans.IsEmpty() && run.created == 0 && run.modifyPlans.IsEmpty() && run.deleteList.IsEmpty()) {
            Report("Elements not created", ErrFailed);
            run.Fail(SpecFail_NothingCreated);
            run.Message("Elements not created");
            return ErrFailed;
        }
    }

    const Int64 applyTime = ACAPI_GetClockMilliseconds();
    if (run.result != nullptr) {
        for (UIndex i = 0; i < run.createPlans.GetSize(); ++i) {
            // The size check covers a count list shorter than the plans, whose missing entries
            // count as 0. For 10 planned and 8 created the rule's figure becomes 8 and a message
            // says "Created 8 of 10 elements".
            const Int32 created = i < run.createdCounts.GetSize() ? static_cast<Int32>(run.createdCounts[i]) : 0;
            const Int32 planned = static_cast<Int32>(run.createPlans[i].GetSize());
            const UInt32 index = SpecRunResult_RuleIndex(*run.result, run.createNames[i]);
            run.result->stats[index].created = created;
            if (created < planned)
                run.result->messages.Push(Spec::SpecMessage{
                    run.createNames[i], GS::UniString::Printf("Created %d of %d elements", static_cast<int>(created),
                                                              static_cast<int>(planned))});
        }
    }
    // The keys are copied out first because ReleasePlans empties the write set, and SyncSelected
    // still needs the list.
    const GS::Array<API_Guid> written = Keys(run.writeSet);
    ReleasePlans(run);
    SyncSelected(run.settings, written, false);
    // The span from pickTime to applyTime is left out, so waiting for the click does not count.
    // With start 0, pick 2000, apply 9000 and now 9500 ms, the report shows 0.5 + 2.0 = 2.500 s.
    const double seconds = static_cast<double>(ACAPI_GetClockMilliseconds() - applyTime) / 1000.0 +
                           static_cast<double>(pickTime - start) / 1000.0;
    Report(GS::UniString::Printf("Qty elements - %d ", static_cast<int>(run.sources.GetSize())) +
               GS::UniString::Printf("wrtite to - %d", static_cast<int>(run.writeCount)) +
               GS::UniString::Printf(" %.3f s", seconds),
           commandErr, "SpecAll");
    return commandErr;
}

}  // namespace

GSErrCode Spec_Run(const SyncSettings& syncSettings, const GS::Array<GS::UniString>* ruleNames,
                   const API_Coord* placePoint, SpecRunResult* result)
{
    SpecRunResult local;
    if (result != nullptr) {
        const bool includeParameters = result->includeParameters;
        *result = SpecRunResult();
        result->includeParameters = includeParameters;
    } else if (placePoint == nullptr) {
        // With a place point and no result the pointer stays null, and the run then only reports
        // and returns its code.
        result = &local;  // an interactive run always collects its messages
    }
    const bool interactive = placePoint == nullptr;

    API_DatabaseInfo database;
    const GSErrCode dbErr = ACAPI_Database_GetCurrentDatabase(&database);
    if (dbErr != NoError) {
        // A failed query does not stop the run; it goes on with a default database description,
        // which the filter and the default elements step receive.
        database = API_DatabaseInfo();
        Report("APIDb_GetCurrentDatabaseID", dbErr);
    }

    SpecRuleTable rules;
    GS::HashTable<API_Guid, bool> selected;
    GS::Array<API_Guid> sources = GetSelectedElements(false, false, syncSettings, false, false, false, false);
    if (!sources.IsEmpty()) {
        Report("Create spec from selection");
        SpecFilter(sources, database);
        // Only elements the user selected go in here, after filtering. For the other two sources
        // the table stays empty, and FindExistingElements passes it on in that state.
        for (const API_Guid& guid : sources) selected.Put(guid, true);
    }
    bool defaultRuleOn = false;
    bool defaultRead = false;
    // Tested again because the filter can empty the list: a selection with nothing usable falls
    // through to the default elements as if nothing were selected.
    if (sources.IsEmpty()) {
        defaultRead = SpecRules_FromDefaultElements(rules, database, defaultRuleOn, interactive, result);
        if (defaultRead) Report("Create spec from default element");
    }
    // Rules read from the default elements rule out the visible elements even when none of them is
    // switched on. In that case defaultRuleOn is false, SpecAll is skipped and the call returns
    // NoError.
    if (sources.IsEmpty() && !defaultRead) {
        API_ElemType everyType;
        const GSErrCode err = ACAPI_Element_GetElemList(everyType, &sources, VisibleFilter, APIVarId_Generic, APINULLGuid);
        if (err != NoError) return err;
        if (!sources.IsEmpty()) {
            SpecFilter(sources, database);
            Report("Create spec from all visible element");
        }
    }
    GSErrCode err = NoError;
    if (!sources.IsEmpty() || defaultRuleOn) {
        SpecRun run(syncSettings, sources, rules, selected, ruleNames, placePoint, result);
        err = SpecAll(run);
    }
    // Also shown after a failed or cancelled run, so the user sees the messages collected up to
    // that point.
    if (interactive) SpecRun_ShowSummary(rules, result);
    return err;
}
