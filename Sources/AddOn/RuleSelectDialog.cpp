/*
 * Shows a modal list of rules and writes the user's ticks straight into the caller's
 * RuleSelectData. The constructor sets up the texts, attaches the observers and fills the rows;
 * after that, clicks change ticks and resizing lays the columns out again. The dialog holds the
 * data by reference, so the caller's object must outlive it. Column numbers stay the same in
 * choice and report mode, because the tick column is only given zero width when it isn't wanted.
 */
#include "RuleSelectDialog.hpp"

#include "API/Resources.hpp"
#include "PropertyCache.hpp"
#include "ResourceIds.hpp"

namespace {

constexpr Int32 ContinueText = 76;
constexpr Int32 CancelText = 77;
constexpr Int32 NameHeaderText = 78;
constexpr Int32 CountHeaderText = 79;
constexpr Int32 WarningText = 80;

constexpr short InfoIcon = 1;
constexpr short WarningIcon = 2;
constexpr short CheckedIcon = -3;
constexpr short UncheckedIcon = -4;
constexpr short NameColumnMinWidth = 200;


DG::Icon BuiltInIcon(short id) { return DG::Icon(DG::Icon::BuiltInIcons, id); }

}  // namespace

// noHeaders_ is settled here from data.headers, and later column counts, widths and cell sources
// follow it, so the headers must be filled in before the dialog is built.
RuleSelectDialog::RuleSelectDialog(RuleSelectData& data)
    : DG::ModalDialog(ACAPI_GetOwnResModule(), ResId::RuleSelectDialog, ACAPI_GetOwnResModule()),
      cancelButton_(*this, CancelButtonId),
      continueButton_(*this, ContinueButtonId),
      list_(*this, ListId),
      text_(*this, TextId),
      data_(data),
      noHeaders_(data.headers.IsEmpty())
{
    // The add-on name prefix is the same in both languages, so it is read without the offset.
    SetTitle(RSGetIndString(ResId::MessageList, MessageItem::ReportPrefix, ACAPI_GetOwnResModule()) + " " +
             data_.title);
    continueButton_.SetText(GetMessageText(ContinueText));
    cancelButton_.SetText(GetMessageText(CancelText));
    SetIcon(BuiltInIcon(data_.warning ? WarningIcon : InfoIcon));
    SetUpText();

    cancelButton_.Attach(*this);
    continueButton_.Attach(*this);
    Attach(static_cast<DG::PanelObserver&>(*this));
    AttachToAllItems(*this);
    FillList();
}

RuleSelectDialog::~RuleSelectDialog()
{
    cancelButton_.Detach(*this);
    continueButton_.Detach(*this);
    Detach(static_cast<DG::PanelObserver&>(*this));
    DetachFromAllItems(*this);
}

// A message takes precedence over the standard warning text, and its colour then follows
// messageRed alone, even when warning is set.
void RuleSelectDialog::SetUpText()
{
    if (!data_.message.IsEmpty()) {
        text_.SetText(data_.message);
        if (data_.messageRed) text_.SetTextColor(Gfx::Color::Red);
        return;
    }
    if (data_.warning) {
        text_.SetText(GetMessageText(WarningText));
        text_.SetTextColor(Gfx::Color::Red);
        return;
    }
    // Nothing to say: the list takes the text's place.
    const short textHeight = text_.GetHeight();
    text_.Hide();
    // Both calls take offsets. With a text 20 high the list moves up by 15 and grows by 20, so its
    // bottom edge ends 5 lower than before.
    list_.Move(0, static_cast<short>(5 - textHeight));
    list_.Resize(0, textHeight);
}

short RuleSelectDialog::DataColumnCount() const
{
    return noHeaders_ ? 1 : static_cast<short>(data_.headers.GetSize());
}

// Report mode has no ticks, so the column shrinks to nothing and the name column gains its width.
short RuleSelectDialog::CheckWidth() const { return data_.reportMode ? 0 : CheckColumnWidth; }

// A positive columnWidth overrides both defaults, which are 50 for the single count column and 60
// for columns with headers.
short RuleSelectDialog::DataWidth() const
{
    if (data_.columnWidth > 0) return data_.columnWidth;
    return noHeaders_ ? CountColumnWidth : DataColumnWidth;
}

void RuleSelectDialog::FillList()
{
    const short n = DataColumnCount();
    // Two columns, tick and name, come before the data columns.
    const short columnCount = static_cast<short>(n + 2);
    list_.SetTabFieldCount(columnCount);
    list_.SetHeaderSynchron(true);
    list_.SetHeaderItemCount(columnCount);
    list_.SetHeaderPushableButtons(false);

    list_.SetHeaderItemText(CheckColumn, GS::UniString());
    list_.SetHeaderItemText(NameColumn, GetMessageText(NameHeaderText));
    if (noHeaders_) {
        list_.SetHeaderItemText(FirstDataColumn, GetMessageText(CountHeaderText));
    } else {
        for (short i = 0; i < n; ++i) list_.SetHeaderItemText(static_cast<short>(FirstDataColumn + i), data_.headers[i]);
    }

    list_.SetHeaderItemSize(CheckColumn, CheckWidth());
    list_.SetHeaderItemSizeableFlag(CheckColumn, false);
    for (short i = 0; i < n; ++i) {
        const short column = static_cast<short>(FirstDataColumn + i);
        list_.SetHeaderItemSize(column, DataWidth());
        list_.SetHeaderItemSizeableFlag(column, false);
        list_.SetHeaderItemStyle(column, DG::ListBox::Center);
    }
    list_.SetHeaderItemStyle(NameColumn, DG::ListBox::Center);
    list_.SetHeaderItemMinSize(NameColumn, NameColumnMinWidth);
    list_.SetHeaderItemSizeableFlag(NameColumn, true);
    LayoutColumns();

    // Item 0 stands for all rows, so a repeated call starts from an empty list.
    list_.DeleteItem(0);
    for (const auto& entry : data_.checked) {
        const GS::UniString& name = entry.key;
        const short row = list_.AppendItem();
        if (!data_.reportMode) list_.SetTabItemIcon(row, CheckColumn, BuiltInIcon(entry.value ? CheckedIcon : UncheckedIcon));
        list_.SetTabItemText(row, NameColumn, name);
        if (noHeaders_) {
            GS::UniString count;
            // A rule without a count keeps an empty cell.
            if (data_.counts.Get(name, &count)) list_.SetTabItemText(row, FirstDataColumn, count);
        } else if (const GS::Array<GS::UniString>* texts = data_.columns.GetPtr(name)) {
            // Bounded by both sizes: surplus texts are dropped, and missing ones leave their cells
            // empty.
            for (USize i = 0; i < texts->GetSize() && i < USize(n); ++i)
                list_.SetTabItemText(row, static_cast<short>(FirstDataColumn + i), (*texts)[i]);
        }
        // A colour given for the rule covers all its data columns and wins over the warning red,
        // which marks only the first one.
        Gfx::Color colour;
        if (data_.colours.Get(name, &colour)) {
            for (short i = 0; i < n; ++i) list_.SetTabItemColor(row, static_cast<short>(FirstDataColumn + i), colour);
        } else if (data_.warning) {
            list_.SetTabItemColor(row, FirstDataColumn, Gfx::Color::Red);
        }
    }
}

// Gives the name column whatever the others leave. With a list 400 wide, a tick column of 30 and
// one data column of 50, nameEnd is 350: the ticks take 0–30, the name 30–350 and the data
// 350–400. The header sizes and the tab fields are set separately and must agree, or the titles
// would stand apart from their cells.
void RuleSelectDialog::LayoutColumns()
{
    const short width = list_.GetItemWidth();
    const short check = CheckWidth();
    const short dataWidth = DataWidth();
    const short n = DataColumnCount();
    if (data_.warning || !data_.message.IsEmpty()) text_.SetWidth(width);

    const short nameEnd = static_cast<short>(width - n * dataWidth);
    list_.SetHeaderItemSize(NameColumn, static_cast<short>(nameEnd - check));
    list_.SetTabFieldProperties(CheckColumn, 0, check, DG::ListBox::Center, DG::ListBox::NoTruncate);
    list_.SetTabFieldProperties(NameColumn, check, nameEnd, DG::ListBox::Left, DG::ListBox::EndTruncate);
    for (short i = 1; i <= n; ++i)
        list_.SetTabFieldProperties(static_cast<short>(NameColumn + i), static_cast<short>(nameEnd + (i - 1) * dataWidth),
                                    static_cast<short>(nameEnd + i * dataWidth), DG::ListBox::Center,
                                    DG::ListBox::EndTruncate);
}

// The row's icon is the record of its current state, and its name text is the key into checked, so
// the text shown must stay identical to that key.
void RuleSelectDialog::ToggleRow(short row)
{
    if (data_.reportMode) return;
    const bool wasChecked = list_.GetTabItemIcon(row, CheckColumn) == BuiltInIcon(CheckedIcon);
    if (wasChecked)
        list_.DisableItem(row);
    else
        list_.EnableItem(row);
    const GS::UniString name = list_.GetTabItemText(row, NameColumn);
    if (data_.checked.ContainsKey(name)) data_.checked.Get(name) = !wasChecked;
    list_.SetTabItemIcon(row, CheckColumn, BuiltInIcon(wasChecked ? UncheckedIcon : CheckedIcon));
    list_.DeselectItem(row);
}

// Ticks are already in the data by the time a button is pressed. Cancel doesn't restore them, so
// the caller should use checked only after an accepted result.
void RuleSelectDialog::ButtonClicked(const DG::ButtonClickEvent& event)
{
    if (event.GetSource() == &continueButton_)
        PostCloseRequest(DG::Accept);
    else if (event.GetSource() == &cancelButton_)
        PostCloseRequest(DG::Cancel);
}

void RuleSelectDialog::ListBoxClicked(const DG::ListBoxClickEvent& event)
{
    if (data_.reportMode) return;
    const short x = event.GetMouseOffsetX();
    // Only a click strictly inside the tick column toggles; one on the name or data just selects
    // the row.
    if (x > list_.GetTabFieldBeginPosition(CheckColumn) && x < list_.GetTabFieldEndPosition(CheckColumn))
        ToggleRow(event.GetRow());
}

void RuleSelectDialog::PanelResized(const DG::PanelResizeEvent& event)
{
    const short h = event.GetHorizontalChange();
    const short v = event.GetVerticalChange();
    if (h == 0 && v == 0) return;
    // The continue button follows the bottom right corner, while the cancel button keeps its
    // distance from the left edge.
    continueButton_.Move(h, v);
    cancelButton_.Move(0, v);
    list_.Resize(h, v);
    // Must come after the list's resize, because the columns are computed from its new width.
    LayoutColumns();
}

bool InvokeRuleSelect(RuleSelectData& data)
{
    RuleSelectDialog dialog(data);
    return dialog.Invoke();
}

bool IsRuleChosen(const RuleSelectData& data, const GS::UniString& name, bool active)
{
    if (!active) return false;
    const bool* checked = data.checked.GetPtr(name);
    // A rule that had no row in the dialog counts as chosen; an inactive one stays inactive
    // whatever its tick.
    return checked == nullptr || *checked;
}
