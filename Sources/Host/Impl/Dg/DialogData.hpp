#pragma once
// The host's side of a modal dialog: its items as the resource and the add-on left them,
// the observers attached to them, and the close request of the running dialog.
#include <map>
#include <string>
#include <vector>

#include "DG/Dialogs.hpp"
#include "HostDialogs.hpp"

namespace DG {

struct ListTab {
    short begin = 0;
    short end = 0;
    short justification = 0;
};

struct ListHeaderItem {
    GS::UniString text;
    bool sizeable = false;
    short justification = 0;
    short width = 0;
    short minWidth = 0;
};

struct ListCell {
    Icon icon;
    bool hasColor = false;
    Gfx::Color color;
};

// What a row shows besides its texts; kept beside ItemData::rows, one per row.
struct ListRowState {
    bool enabled = true;
    std::vector<ListCell> cells;  // by tab, grown on demand
};

struct ItemData {
    enum Kind { Button, ListBox, StaticText };
    Kind kind = Button;
    short x = 0, y = 0, width = 0, height = 0;
    bool hasHeader = false;
    GS::UniString text;
    bool visible = true;
    bool hasTextColor = false;
    Gfx::Color textColor;
    Item* object = nullptr;  // the add-on's item object, when it made one
    std::vector<ButtonItemObserver*> buttonObservers;
    std::vector<ListBoxObserver*> listObservers;
    // list boxes
    std::vector<ListTab> tabs;
    std::vector<ListHeaderItem> header;
    bool headerSynchron = false;
    bool headerPushable = true;
    std::vector<std::vector<GS::UniString>> rows;
    std::vector<ListRowState> rowStates;
    short selected = 0;
};

struct DialogData {
    GS::UniString title;
    short width = 0, height = 0;
    std::vector<ItemData> items;  // items[0] is item 1
    ItemData missing;  // stands for an item index the resource has not
    std::vector<PanelObserver*> panelObservers;
    Icon icon;
    ModalResponse closeRequest = Cancel;
    bool closeRequested = false;

    ItemData* FindItem(short index) { return index >= 1 && index <= short(items.size()) ? &items[index - 1] : nullptr; }
};

// A dialog resource: "DLG/<id>.json" among the module's resource files. False with a message
// when malformed; an absent resource gives a dialog without items.
bool ParseDialogResource(const std::string& bytes, DialogData* data, std::string* error);

Host::DialogLayout LayoutOf(const DialogData& data);

}  // namespace DG
