/*
 * Gathers elements by the database, and where it applies the story, that holds them, and lets the
 * user pick one such place in a modal dialog. AddOtherDbTarget builds the list, ShowOtherDbDialog
 * runs the dialog over it, and the choice leads either to GoToOtherDbTarget for one row or to
 * ShowAllTargetsIn3D for the whole list. The dialog itself only records a row index and an action;
 * the host's view changes after it has closed. Rows stand in the order of the targets array, so
 * that array must not be reordered while the dialog is open.
 */
#include "SyncDialogs.hpp"

#include <algorithm>

#include "API/Navigation.hpp"
#include "API/Resources.hpp"
#include "API/Selection.hpp"
#include "API/Stories.hpp"
#include "CommonFunction.hpp"
#include "DG/Dialogs.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"

namespace SyncDialogs {

namespace {

const GS::UniString ReportFunction = "SyncShowSubelement";


class OtherDbDialog : public DG::ModalDialog,
                      public DG::PanelObserver,
                      public DG::ButtonItemObserver,
                      public DG::ListBoxObserver {
public:
    // What the caller does after the dialog was accepted; it means nothing after a cancel.
    enum Action { GoToRow = 1, ShowAllIn3D = 2 };

    explicit OtherDbDialog(GS::Array<OtherDbTarget>& targets)
        : DG::ModalDialog(ACAPI_GetOwnResModule(), ResId::OtherDbDialog, ACAPI_GetOwnResModule()),
          targets_(targets),
          closeButton_(*this, CloseButtonId),
          showButton_(*this, ShowButtonId),
          list_(*this, ListId),
          show3DButton_(*this, Show3DButtonId)
    {
        Attach(static_cast<DG::PanelObserver&>(*this));
        closeButton_.Attach(*this);
        showButton_.Attach(*this);
        show3DButton_.Attach(*this);
        list_.Attach(*this);

        SetTitle(GetMessageText(MessageItem::OtherDbTitle));
        closeButton_.SetText(GetMessageText(MessageItem::OtherDbClose));
        showButton_.SetText(GetMessageText(MessageItem::OtherDbShow));
        show3DButton_.SetText(GetMessageText(MessageItem::OtherDbShowIn3D));
        SetUpList();
        FillList();
    }

    Int16 GetSelectedRow() const { return selectedRow_; }
    Action GetAction() const { return action_; }
    // Guards the index into the targets: with three targets 0 to 2 pass, while -1, which stands
    // for no selection, and 3 fail.
    bool IsValidRow(Int16 row) const { return row >= 0 && static_cast<USize>(row) < targets_.GetSize(); }

private:
    // These numbers must match the item numbers in the dialog resource, or the controls bind to
    // the wrong items.
    enum Items : short { CloseButtonId = 1, ShowButtonId = 2, ListId = 3, Show3DButtonId = 4 };
    static constexpr short CountColumnWidth = 95;
    // The host's list justification for the count column.
    static constexpr DG::ListBox::Justification CountJustification = DG::ListBox::Center;

    void SetUpList()
    {
        list_.SetTabFieldCount(2);
        list_.SetHeaderItemCount(2);
        list_.SetHeaderSynchron(true);
        list_.SetHeaderPushableButtons(false);
        list_.SetHeaderItemText(nameColumn_, GetMessageText(MessageItem::OtherDbNameHeader));
        list_.SetHeaderItemText(countColumn_, GetMessageText(MessageItem::OtherDbCountHeader));
        list_.SetHeaderItemSizeableFlag(nameColumn_, true);
        list_.SetHeaderItemSizeableFlag(countColumn_, false);
        SetColumns();
    }

    // The count column keeps its fixed width at the right and the name column takes the rest: a
    // list 300 wide splits at 205. A list narrower than 95 splits at 0, which keeps the position
    // from going negative.
    void SetColumns()
    {
        const short width = list_.GetItemWidth();
        const short split = static_cast<short>(std::max(0, width - CountColumnWidth));
        list_.SetTabFieldProperties(nameColumn_, 0, split, DG::ListBox::DefaultJust, DG::ListBox::EndTruncate);
        list_.SetTabFieldProperties(countColumn_, split, width, CountJustification, DG::ListBox::EndTruncate);
    }

    void FillList()
    {
        for (const OtherDbTarget& target : targets_) {
            const short row = list_.AppendItem();
            list_.SetTabItemText(row, nameColumn_, target.name);
            list_.SetTabItemText(row, countColumn_,
                                 GS::UniString::Printf("%u", static_cast<unsigned>(target.elements.GetSize())));
        }
        // List items count from 1. Selecting the first one lets the buttons work without a click
        // in the list.
        if (list_.GetItemCount() > 0) list_.SelectItem(1);
    }

    // Turns the list's 1-based item into an index into the targets, so item 3 becomes 2 and no
    // selection, item 0, becomes -1. False means there is no row to act on, and the callers then
    // leave the dialog open.
    bool RememberSelectedRow()
    {
        selectedRow_ = static_cast<Int16>(list_.GetSelectedItem() - 1);
        return IsValidRow(selectedRow_);
    }

    void ButtonClicked(const DG::ButtonClickEvent& ev) override
    {
        const DG::Button* source = ev.GetSource();
        if (source == &closeButton_) {
            PostCloseRequest(DG::Cancel);
        } else if (source == &showButton_) {
            if (RememberSelectedRow()) PostCloseRequest(DG::Accept);
        } else if (source == &show3DButton_) {
            if (!RememberSelectedRow()) return;
            action_ = ShowAllIn3D;
            PostCloseRequest(DG::Accept);
        }
    }

    // Works like the show button: the action keeps its initial GoToRow.
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override
    {
        if (ev.GetSource() != &list_) return;
        if (RememberSelectedRow()) PostCloseRequest(DG::Accept);
    }

    // The close button follows only the bottom edge, the other two buttons the bottom right
    // corner. The columns are set last because they depend on the list's new width.
    void PanelResized(const DG::PanelResizeEvent& ev) override
    {
        const short dx = ev.GetHorizontalChange();
        const short dy = ev.GetVerticalChange();
        if (dx == 0 && dy == 0) return;
        showButton_.Move(dx, dy);
        show3DButton_.Move(dx, dy);
        closeButton_.Move(0, dy);
        list_.Resize(dx, dy);
        SetColumns();
    }

    // Held by reference, so the caller's array must outlive the dialog.
    GS::Array<OtherDbTarget>& targets_;
    DG::Button closeButton_;
    DG::Button showButton_;
    DG::SingleSelListBox list_;
    DG::Button show3DButton_;
    Int16 selectedRow_ = -1;
    Action action_ = GoToRow;
    const short nameColumn_ = 1;
    const short countColumn_ = 2;
};

// Only the GUID of each API_Neig is filled in. The true adds the elements to the selection instead
// of removing them.
GSErrCode SelectElements(const GS::Array<API_Guid>& elements)
{
    GS::Array<API_Neig> neigs;
    for (const API_Guid& guid : elements) {
        API_Neig neig;
        neig.guid = guid;
        neigs.Push(neig);
    }
    return ACAPI_Selection_Select(neigs, true);
}

}  // namespace

void AddOtherDbTarget(GS::Array<OtherDbTarget>& targets, const API_DatabaseInfo& database, bool isStory,
                      Int16 storyIndex, const GS::UniString& name, const API_Guid& element)
{
    for (OtherDbTarget& target : targets) {
        if (target.database.databaseUnId.elemSetId != database.databaseUnId.elemSetId) continue;
        // The story index counts only for story targets; for other databases the element set alone
        // decides the row.
        if (target.isStory != isStory || (isStory && target.storyIndex != storyIndex)) continue;
        target.elements.Push(element);
        return;
    }
    OtherDbTarget target;
    target.database = database;
    target.isStory = isStory;
    target.storyIndex = storyIndex;
    // The name comes from the first element filed here; later calls for the same place do not
    // change it.
    target.name = name;
    target.elements.Push(element);
    targets.Push(target);
}

void ShowOtherDbDialog(GS::Array<OtherDbTarget>& targets)
{
    if (targets.IsEmpty()) return;
    OtherDbDialog dialog(targets);
    if (!dialog.Invoke()) return;
    if (dialog.GetAction() == OtherDbDialog::ShowAllIn3D) {
        ShowAllTargetsIn3D(targets);
        return;
    }
    // Checked again because the row indexes the array directly.
    const Int16 row = dialog.GetSelectedRow();
    if (dialog.IsValidRow(row)) GoToOtherDbTarget(targets[row]);
}

GSErrCode GoToOtherDbTarget(const OtherDbTarget& target)
{
    // A copy, since the host call takes a non-const pointer and the target is const.
    API_DatabaseInfo database = target.database;
    GSErrCode err = ACAPI_Database_ChangeCurrentDatabase(&database);
    if (err != NoError) {
        report_error(ReportFunction, "APIDb_ChangeCurrentDatabaseID", err, APINULLGuid);
        return err;
    }
    // The story is set after its database has become current and before the selection. Each
    // failure is reported and ends the function, so the later steps never run in the wrong place.
    if (target.isStory) {
        API_StoryCmdType storyCmd;
        storyCmd.action = 0;
        storyCmd.index = target.storyIndex;
        err = ACAPI_ProjectSetting_ChangeStorySettings(&storyCmd);
        if (err != NoError) {
            report_error(ReportFunction, "APIEnv_ChangeStorySettingsID", err, APINULLGuid);
            return err;
        }
    }
    err = SelectElements(target.elements);
    if (err != NoError) {
        report_error(ReportFunction, "ACAPI_Selection_Select", err, APINULLGuid);
        return err;
    }
    ACAPI_Command_Invoke(HostCommandCode('D', 'O', 'O', 'M'));
    return NoError;
}

// Unlike GoToOtherDbTarget, a failed step is reported and the next one still runs. The result is
// that of the zoom alone; earlier errors appear only in the report.
GSErrCode ShowAllTargetsIn3D(const GS::Array<OtherDbTarget>& targets)
{
    GS::Array<API_Guid> elements;
    for (const OtherDbTarget& target : targets) elements.Append(target.elements);
    if (elements.IsEmpty()) return NoError;

    GSErrCode err = ACAPI_View_ShowAllIn3D();
    if (err != NoError) report_error(ReportFunction, "ShowAllIn3D", err, APINULLGuid);
    err = SelectElements(elements);
    if (err != NoError) report_error(ReportFunction, "Selection in 3D", err, APINULLGuid);
    HighlightElementList(elements);
    err = ACAPI_View_ZoomToElements(elements);
    if (err != NoError) report_error(ReportFunction, "ZoomToElements in 3D", err, APINULLGuid);
    ACAPI_Command_Invoke(HostCommandCode('R', 'D', 'R', 'W'));
    return err;
}

GS::UniString GetStoryName(Int16 storyIndex)
{
    // Built first because it serves two cases: the story settings cannot be read or are empty, or
    // no story has this index. Index -1 gives "Story -1".
    const GS::UniString fallback = GS::UniString::Printf("Story %d", static_cast<int>(storyIndex));
    API_StoryInfo storyInfo;
    if (ACAPI_ProjectSetting_GetStorySettings(&storyInfo) != NoError || storyInfo.data.IsEmpty()) return fallback;
    for (const API_StoryType& story : storyInfo.data)
        if (story.index == storyIndex) return story.name;
    return fallback;
}

}  // namespace SyncDialogs
