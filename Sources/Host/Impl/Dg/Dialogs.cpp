/*
 * Models dialogs as plain data and plays queued answers into them in place of user input. A Panel
 * loads its DialogData from a resource file, and the Item classes are thin handles that look up
 * their entry in that data by index on each call. ModalDialog::Invoke takes the next answer from
 * HostState, plays its steps into the attached observers and stores a record of the layout before
 * and after. Handlers run synchronously inside Invoke and end the dialog through PostCloseRequest.
 * Observers and items must therefore be set up before Invoke is called.
 */
#include "DG/Dialogs.hpp"

#include <algorithm>

#include "Dg/DialogData.hpp"
#include "HostState.hpp"

// Shows nothing: the title and main text are recorded, and the answer is 1 whichever buttons were
// given.
short DGAlert(DGAlertType type, const GS::UniString& title, const GS::UniString& text, const GS::UniString& smallText,
              const GS::UniString& button1, const GS::UniString& button2, const GS::UniString& button3)
{
    HostImpl::RecordAlert({title.ToUtf8(), text.ToUtf8()});
    return 1;
}

namespace DG {

namespace {

// Lists keep room for their vertical scroll bar whether it shows or not.
constexpr short ListScrollBarWidth = 16;

ItemData& ItemOf(DialogData& data, short index)
{
    ItemData* item = data.FindItem(index);
    if (item != nullptr) return *item;
    // The spare item is reset on each miss, so a read sees default values and not what an earlier
    // stray write left there. All misses share this one object, so a reference to it must not be
    // kept across another lookup.
    data.missing = ItemData();  // an item the resource has not: changes to it go nowhere
    return data.missing;
}

ItemData* FirstList(DialogData& data)
{
    // Scripted row steps carry no item id, so they act on the first list in item order.
    for (ItemData& item : data.items)
        if (item.kind == ItemData::ListBox) return &item;
    return nullptr;
}

// Row 0 clears the selection, as a click below the last row does.
bool SelectRow(DialogData& data, Int32 row, bool allowNone, std::string* error)
{
    ItemData* list = FirstList(data);
    if (list == nullptr) return *error = "the dialog has no list", false;
    // The lower bound depends on the caller: a select step may pass 0 to clear the selection,
    // while clicks and double-clicks need a real row. With 3 rows, 0 to 3 pass for select and 1 to
    // 3 for the others.
    if (row < (allowNone ? 0 : 1) || row > static_cast<Int32>(list->rows.size()))
        return *error = "the list has no row " + std::to_string(row), false;
    list->selected = static_cast<short>(row);
    return true;
}

bool ClickList(DialogData& data, Int32 row, Int32 x, std::string* error)
{
    if (!SelectRow(data, row, false, error)) return false;
    ItemData* list = FirstList(data);
    // Without a ListBox object bound to the item there is nothing to build an event from. The row
    // stays selected and the step still counts as played.
    if (list->object == nullptr) return true;
    const ListBoxClickEvent event(static_cast<ListBox*>(list->object), static_cast<short>(row), static_cast<short>(x), 0);
    // The loop runs over a copy of the observer list, because a handler may attach or detach
    // observers, which would invalidate iterators into the original.
    for (ListBoxObserver* observer : std::vector<ListBoxObserver*>(list->listObservers)) observer->ListBoxClicked(event);
    return true;
}

template <typename T>
void RemoveObserver(std::vector<T*>& observers, T& observer)
{
    // Detaching an observer that is not in the list changes nothing.
    observers.erase(std::remove(observers.begin(), observers.end(), &observer), observers.end());
}

// Finds a cell by 1-based row and tab, lengthening the row's cells as needed: asking for tab 3 in
// a row with one cell adds two default cells. The pointer is valid until that row's cells grow
// again or rows are added or deleted, so it should be used at once.
ListCell* CellOf(ItemData& list, short row, short tab)
{
    if (row < 1 || row > static_cast<short>(list.rowStates.size()) || tab < 1) return nullptr;
    std::vector<ListCell>& cells = list.rowStates[row - 1].cells;
    if (static_cast<short>(cells.size()) < tab) cells.resize(tab);
    return &cells[tab - 1];
}

ListHeaderItem* HeaderOf(ItemData& list, short item)
{
    // Header items are counted from 1. The null result lets the setters ignore an item outside the
    // count.
    return item >= 1 && item <= static_cast<short>(list.header.size()) ? &list.header[item - 1] : nullptr;
}

// Plays one step into the observers; false with a message when the user could not have done it.
bool PlayStep(DialogData& data, const Host::DialogStep& step, std::string* error)
{
    switch (step.kind) {
    case Host::DialogStep::SelectRow:
        return SelectRow(data, step.a, true, error);
    case Host::DialogStep::Click: {
        ItemData* item = data.FindItem(static_cast<short>(step.a));
        // A click needs a button that exists in the resource and also has a Button object bound to
        // it, since the event carries that object.
        if (item == nullptr || item->kind != ItemData::Button || item->object == nullptr)
            return *error = "no button " + std::to_string(step.a), false;
        const ButtonClickEvent event(static_cast<Button*>(item->object));
        for (ButtonItemObserver* observer : std::vector<ButtonItemObserver*>(item->buttonObservers))
            observer->ButtonClicked(event);
        return true;
    }
    case Host::DialogStep::DoubleClick: {
        // The row is selected before the event goes out, so a handler that calls GetSelectedItem
        // gets the double-clicked row.
        if (!SelectRow(data, step.a, false, error)) return false;
        ItemData* list = FirstList(data);
        if (list->object == nullptr) return true;
        const ListBoxDoubleClickEvent event(static_cast<ListBox*>(list->object));
        for (ListBoxObserver* observer : std::vector<ListBoxObserver*>(list->listObservers))
            observer->ListBoxDoubleClicked(event);
        return true;
    }
    case Host::DialogStep::Resize: {
        if (step.a == 0 && step.b == 0) return true;
        // The size is stored before the observers run, so a handler that reads GetWidth or
        // GetHeight sees the new size, while the event carries the change.
        data.width = static_cast<short>(data.width + step.a);
        data.height = static_cast<short>(data.height + step.b);
        const PanelResizeEvent event(static_cast<short>(step.a), static_cast<short>(step.b));
        for (PanelObserver* observer : std::vector<PanelObserver*>(data.panelObservers)) observer->PanelResized(event);
        return true;
    }
    case Host::DialogStep::ListClick:
        return ClickList(data, step.a, step.b, error);
    case Host::DialogStep::Close:
        // Has the same effect as a PostCloseRequest with Cancel, so Invoke stops after this step
        // and reports the dialog as not accepted.
        data.closeRequested = true;
        data.closeRequest = Cancel;
        return true;
    }
    return true;
}

template <typename T>
void AddObserver(std::vector<T*>& observers, T& observer)
{
    // An observer is held once per list, so attaching it twice, say directly and again through
    // AttachToAllItems, does not deliver each event twice.
    if (std::find(observers.begin(), observers.end(), &observer) == observers.end()) observers.push_back(&observer);
}

}  // namespace

// ---- items ----

Item::Item(const Panel& panel, short index) : data_(&panel.Data()), index_(index)
{
    // Binding the object here is what lets scripted clicks build events for it. If two objects are
    // made for one index, the later one is bound. The item also keeps a pointer to the panel's
    // data, so it must not be used after the panel is gone.
    if (ItemData* item = data_->FindItem(index)) item->object = this;
}

void Item::SetText(const GS::UniString& text) { ItemOf(*data_, index_).text = text; }
GS::UniString Item::GetText() const { return ItemOf(*data_, index_).text; }
short Item::GetX() const { return ItemOf(*data_, index_).x; }
short Item::GetY() const { return ItemOf(*data_, index_).y; }
short Item::GetWidth() const { return ItemOf(*data_, index_).width; }
short Item::GetHeight() const { return ItemOf(*data_, index_).height; }

void Item::Move(short dx, short dy)
{
    ItemData& item = ItemOf(*data_, index_);
    item.x = static_cast<short>(item.x + dx);
    item.y = static_cast<short>(item.y + dy);
}

void Item::Resize(short dw, short dh)
{
    ItemData& item = ItemOf(*data_, index_);
    // The sum is made in int and held at zero, so a width of 50 resized by -80 becomes 0.
    item.width = static_cast<short>(std::max(0, item.width + dw));
    item.height = static_cast<short>(std::max(0, item.height + dh));
}

void Item::SetWidth(short width) { ItemOf(*data_, index_).width = std::max<short>(0, width); }
void Item::SetHeight(short height) { ItemOf(*data_, index_).height = std::max<short>(0, height); }
void Item::Show() { ItemOf(*data_, index_).visible = true; }
void Item::Hide() { ItemOf(*data_, index_).visible = false; }
bool Item::IsVisible() const { return ItemOf(*data_, index_).visible; }
void Item::Enable() { ItemOf(*data_, index_).enabled = true; }
void Item::Disable() { ItemOf(*data_, index_).enabled = false; }
bool Item::IsEnabled() const { return ItemOf(*data_, index_).enabled; }

Button::Button(const Panel& panel, short index) : Item(panel, index) {}

void Button::Attach(ButtonItemObserver& observer) { AddObserver(ItemOf(Data(), GetId()).buttonObservers, observer); }
void Button::Detach(ButtonItemObserver& observer) { RemoveObserver(ItemOf(Data(), GetId()).buttonObservers, observer); }

StaticText::StaticText(const Panel& panel, short index) : Item(panel, index) {}

void StaticText::SetTextColor(const Gfx::Color& color)
{
    ItemData& item = ItemOf(Data(), GetId());
    item.hasTextColor = true;
    item.textColor = color;
}

Gfx::Color StaticText::GetTextColor() const { return ItemOf(Data(), GetId()).textColor; }

ListBox::ListBox(const Panel& panel, short index) : Item(panel, index) {}

void ListBox::Attach(ListBoxObserver& observer) { AddObserver(ItemOf(Data(), GetId()).listObservers, observer); }
void ListBox::Detach(ListBoxObserver& observer) { RemoveObserver(ItemOf(Data(), GetId()).listObservers, observer); }

// Existing tabs keep their positions when the count grows, and a negative count is taken as 0.
// This has to come before SetTabFieldProperties, which ignores a tab beyond the count.
void ListBox::SetTabFieldCount(short count) { ItemOf(Data(), GetId()).tabs.resize(std::max<short>(0, count)); }
short ListBox::GetTabFieldCount() const { return static_cast<short>(ItemOf(Data(), GetId()).tabs.size()); }

void ListBox::SetTabFieldProperties(short tab, short begPos, short endPos, Justification just, Truncation, bool, bool)
{
    ItemData& item = ItemOf(Data(), GetId());
    if (tab < 1 || tab > static_cast<short>(item.tabs.size())) return;
    item.tabs[tab - 1] = {begPos, endPos, static_cast<short>(just)};
}

short ListBox::GetTabFieldBeginPosition(short tab) const
{
    const ItemData& item = ItemOf(Data(), GetId());
    // Tabs are counted from 1, and one outside the count reads as position 0.
    return tab >= 1 && tab <= static_cast<short>(item.tabs.size()) ? item.tabs[tab - 1].begin : 0;
}

short ListBox::GetTabFieldEndPosition(short tab) const
{
    const ItemData& item = ItemOf(Data(), GetId());
    return tab >= 1 && tab <= static_cast<short>(item.tabs.size()) ? item.tabs[tab - 1].end : 0;
}

void ListBox::SetHeaderSynchron(bool synchron) { ItemOf(Data(), GetId()).headerSynchron = synchron; }
// Header texts, sizes and styles can be set only for items within this count, so it is set first.
void ListBox::SetHeaderItemCount(short count) { ItemOf(Data(), GetId()).header.resize(std::max<short>(0, count)); }

void ListBox::SetHeaderItemText(short item, const GS::UniString& text)
{
    ItemData& list = ItemOf(Data(), GetId());
    if (item >= 1 && item <= static_cast<short>(list.header.size())) list.header[item - 1].text = text;
}

void ListBox::SetHeaderItemSizeableFlag(short item, bool sizeable)
{
    ItemData& list = ItemOf(Data(), GetId());
    if (item >= 1 && item <= static_cast<short>(list.header.size())) list.header[item - 1].sizeable = sizeable;
}

void ListBox::SetHeaderPushableButtons(bool pushable) { ItemOf(Data(), GetId()).headerPushable = pushable; }

void ListBox::SetHeaderItemStyle(short item, Justification just, Truncation)
{
    if (ListHeaderItem* header = HeaderOf(ItemOf(Data(), GetId()), item)) header->justification = just;
}

void ListBox::SetHeaderItemSize(short item, short width)
{
    if (ListHeaderItem* header = HeaderOf(ItemOf(Data(), GetId()), item))
        header->width = std::max(header->minWidth, std::max<short>(0, width));
}

void ListBox::SetHeaderItemMinSize(short item, short width)
{
    // The current width is not touched here. The minimum takes effect in SetHeaderItemSize, so it
    // should be set before the size.
    if (ListHeaderItem* header = HeaderOf(ItemOf(Data(), GetId()), item)) header->minWidth = std::max<short>(0, width);
}

// The scroll bar's width comes off the list's width: 200 leaves 184, and a list narrower than 16
// gives 0.
short ListBox::GetItemWidth() const { return static_cast<short>(std::max(0, GetWidth() - ListScrollBarWidth)); }

short ListBox::AppendItem()
{
    ItemData& list = ItemOf(Data(), GetId());
    // The texts in rows and the cells and flags in rowStates are parallel vectors. They must grow
    // and shrink together, since other methods check a row against either one.
    list.rows.emplace_back();
    list.rowStates.emplace_back();
    // The new count is also the 1-based number of the row just added.
    return static_cast<short>(list.rows.size());
}

void ListBox::DeleteItem(short row)
{
    ItemData& list = ItemOf(Data(), GetId());
    // Row 0 stands for the whole list.
    if (row == 0) {
        list.rows.clear();
        list.rowStates.clear();
        list.selected = 0;
        return;
    }
    if (row < 1 || row > static_cast<short>(list.rows.size())) return;
    list.rows.erase(list.rows.begin() + (row - 1));
    list.rowStates.erase(list.rowStates.begin() + (row - 1));
    // The selection follows its row. With row 5 selected, deleting row 3 moves the selection to 4,
    // deleting row 5 clears it, and deleting row 7 leaves it. A selection just cleared to 0 cannot
    // pass the second test, because row is at least 1 here.
    if (list.selected == row) list.selected = 0;
    if (list.selected > row) --list.selected;
}

short ListBox::GetItemCount() const { return static_cast<short>(ItemOf(Data(), GetId()).rows.size()); }

void ListBox::SetTabItemText(short row, short tab, const GS::UniString& text)
{
    ItemData& list = ItemOf(Data(), GetId());
    if (row < 1 || row > static_cast<short>(list.rows.size()) || tab < 1) return;
    std::vector<GS::UniString>& texts = list.rows[row - 1];
    // A row starts without texts and grows to the highest tab written, so tabs skipped on the way
    // hold empty strings.
    if (static_cast<short>(texts.size()) < tab) texts.resize(tab);
    texts[tab - 1] = text;
}

GS::UniString ListBox::GetTabItemText(short row, short tab) const
{
    const ItemData& list = ItemOf(Data(), GetId());
    if (row < 1 || row > static_cast<short>(list.rows.size()) || tab < 1) return GS::UniString();
    const std::vector<GS::UniString>& texts = list.rows[row - 1];
    // A tab that was never written lies beyond the row's texts and reads as empty, just like a row
    // that does not exist.
    return tab <= static_cast<short>(texts.size()) ? texts[tab - 1] : GS::UniString();
}

void ListBox::SetTabItemIcon(short row, short tab, const Icon& icon)
{
    if (ListCell* cell = CellOf(ItemOf(Data(), GetId()), row, tab)) cell->icon = icon;
}

Icon ListBox::GetTabItemIcon(short row, short tab) const
{
    // Even this read may lengthen the row's cells through CellOf. The cells added are default
    // ones, so their icon reads the same as before.
    const ListCell* cell = CellOf(ItemOf(Data(), GetId()), row, tab);
    return cell != nullptr ? cell->icon : Icon();
}

void ListBox::SetTabItemColor(short row, short tab, const Gfx::Color& color)
{
    if (ListCell* cell = CellOf(ItemOf(Data(), GetId()), row, tab)) {
        // The flag tells a colour that was set from the default value of the colour field.
        cell->hasColor = true;
        cell->color = color;
    }
}

void ListBox::EnableItem(short row)
{
    ItemData& list = ItemOf(Data(), GetId());
    if (row >= 1 && row <= static_cast<short>(list.rowStates.size())) list.rowStates[row - 1].enabled = true;
}

void ListBox::DisableItem(short row)
{
    ItemData& list = ItemOf(Data(), GetId());
    if (row >= 1 && row <= static_cast<short>(list.rowStates.size())) list.rowStates[row - 1].enabled = false;
}

bool ListBox::IsItemEnabled(short row) const
{
    const ItemData& list = ItemOf(Data(), GetId());
    // A row outside the list counts as disabled.
    return row >= 1 && row <= static_cast<short>(list.rowStates.size()) && list.rowStates[row - 1].enabled;
}

void ListBox::DeselectItem(short row)
{
    ItemData& list = ItemOf(Data(), GetId());
    // Only the selected row can be deselected; any other row number leaves the selection alone.
    if (row != 0 && list.selected == row) list.selected = 0;
}

void ListBox::SelectItem(short row)
{
    ItemData& list = ItemOf(Data(), GetId());
    // Row 0 is let through and clears the selection. A row past the end is ignored and the old
    // selection stays. No observer is told, unlike a scripted list click.
    if (row >= 0 && row <= static_cast<short>(list.rows.size())) list.selected = row;
}

short ListBox::GetSelectedItem() const { return ItemOf(Data(), GetId()).selected; }

// ---- dialogs ----

Panel::Panel(GSResModule resModule, short resId) : resId_(resId), data_(std::make_unique<DialogData>())
{
    const HostImpl::ModuleState& module = HostImpl::State().module;
    // A panel stays empty, without items, when no module is loaded, the resources belong to
    // another module or the file is absent. Item calls then land on the spare item instead of
    // failing.
    if (!module.loaded || resModule != HostImpl::OwnResModule) return;
    const auto file = module.files.find("DLG/" + std::to_string(resId) + ".json");
    if (file == module.files.end()) return;
    std::string error;
    if (!ParseDialogResource(file->second, data_.get(), &error)) {
        *data_ = DialogData();
        HostImpl::RecordAlert({"dialog resource " + std::to_string(resId), error});
    }
}

Panel::~Panel() = default;

void Panel::Attach(PanelObserver& observer) { AddObserver(data_->panelObservers, observer); }
void Panel::Detach(PanelObserver& observer) { RemoveObserver(data_->panelObservers, observer); }

void Panel::AttachToAllItems(CompoundItemObserver& observer)
{
    // The compound observer is asked at run time which item events it also handles. A null result
    // means it does not handle that kind, and those items are skipped.
    auto* buttonObserver = dynamic_cast<ButtonItemObserver*>(&observer);
    auto* listObserver = dynamic_cast<ListBoxObserver*>(&observer);
    for (ItemData& item : data_->items) {
        if (item.kind == ItemData::Button && buttonObserver != nullptr) AddObserver(item.buttonObservers, *buttonObserver);
        if (item.kind == ItemData::ListBox && listObserver != nullptr) AddObserver(item.listObservers, *listObserver);
    }
}

void Panel::DetachFromAllItems(CompoundItemObserver& observer)
{
    auto* buttonObserver = dynamic_cast<ButtonItemObserver*>(&observer);
    auto* listObserver = dynamic_cast<ListBoxObserver*>(&observer);
    for (ItemData& item : data_->items) {
        // The item kind need not be checked here, since removing an observer that was never
        // attached does nothing.
        if (buttonObserver != nullptr) RemoveObserver(item.buttonObservers, *buttonObserver);
        if (listObserver != nullptr) RemoveObserver(item.listObservers, *listObserver);
    }
}

void Panel::DisableItems()
{
    for (ItemData& item : data_->items) item.enabled = false;
}

void Panel::EnableItems()
{
    for (ItemData& item : data_->items) item.enabled = true;
}

void Panel::SetIcon(const Icon& icon) { data_->icon = icon; }
void Panel::SetTitle(const GS::UniString& title) { data_->title = title; }
GS::UniString Panel::GetTitle() const { return data_->title; }
short Panel::GetWidth() const { return data_->width; }
short Panel::GetHeight() const { return data_->height; }

ModalDialog::ModalDialog(GSResModule resModule, short resId, GSResModule) : Panel(resModule, resId) {}

void ModalDialog::PostCloseRequest(ModalResponse response)
{
    // This only leaves a note in the data. Invoke looks at it after the current step has been
    // played to all its observers, so the handler that posts it runs to its end.
    Data().closeRequested = true;
    Data().closeRequest = response;
}

bool ModalDialog::Invoke()
{
    HostImpl::HostState& state = HostImpl::State();
    HostImpl::DialogAnswer answer;
    // Each Invoke uses up one answer, including one for a dialog opened from within a handler.
    // With an empty queue the default DialogAnswer is used.
    if (!state.dialogAnswers.empty()) {
        answer = state.dialogAnswers.front();
        state.dialogAnswers.pop_front();
    }
    state.invokedDialogs.push_back(GetResourceId());

    DialogData& data = Data();
    Host::DialogRecord record;
    record.resId = GetResourceId();
    // The opening layout is taken before any step or callback can change the items.
    record.opened = LayoutOf(data);
    record.scripted = answer.scripted;
    // The same dialog object can be invoked again, so a close request left from an earlier run
    // must not end this one.
    data.closeRequested = false;
    answer_ = 0;
    // A plain answer plays no steps: its number goes to Answered, and any number but 0 means
    // accepted.
    if (!answer.scripted) {
        answer_ = answer.number;
        Answered(answer_);
        record.accepted = answer_ != 0;
    } else {
        for (const Host::DialogStep& step : answer.steps) {
            // A failed step ends the script with its message in the record and is not counted. If
            // step 3 fails, stepsPlayed is 2.
            if (!PlayStep(data, step, &record.error)) break;
            ++record.stepsPlayed;
            // Steps after the one that closed the dialog are not played.
            if (data.closeRequested) break;
        }
        // Acceptance needs a handler to have posted Accept. For "select 2;click 1", the click must
        // lead to PostCloseRequest(Accept); if the script runs out with the dialog still open, the
        // result is false.
        record.accepted = data.closeRequested && data.closeRequest == Accept && record.error.empty();
        answer_ = record.accepted ? Accept : 0;
    }
    record.closed = LayoutOf(data);
    state.dialogRecords.push_back(record);
    // The record is stored before the sink runs, so a sink that asks for the records finds this
    // one among them.
    if (state.dialogSink) state.dialogSink(record);
    return record.accepted;
}

}  // namespace DG
