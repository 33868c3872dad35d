#pragma once
// The host's side of a modal dialog: its items as the resource and the add-on left them,
// the observers attached to them, and the close request of the running dialog.
#include <map>
#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "DG/Dialogs.hpp"
#include "GS/Ref.hpp"
#include "HostDialogs.hpp"
#include "JS/Values.hpp"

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

// What a browser item was given: its page, scripts and JavaScript objects.
struct BrowserData {
    GS::UniString html;
    Int32 loads = 0;
    Int32 reloads = 0;
    bool loadPending = false;
    std::vector<GS::UniString> scripts;
    std::vector<GS::Ref<JS::Object>> objects;
};

struct ItemData {
    enum Kind { Button, ListBox, StaticText, Browser };
    Kind kind = Button;
    short x = 0, y = 0, width = 0, height = 0;
    bool hasHeader = false;
    GS::UniString text;
    bool visible = true;
    bool enabled = true;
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
    BrowserData browser;
};

// The window of a modeless dialog or palette; the client size is DialogData's.
struct WindowData {
    bool palette = false;
    API_Guid guid;
    bool visible = false;
    short showArgument = 0;
    bool eventProcessing = false;
    bool idleEnabled = false;
    short minClientWidth = 0;
    short left = 100, top = 100;
    bool docked = false;
    Int32 moveResizeDepth = 0;
    Int32 moveResizeBlocks = 0;
    std::vector<std::string> log;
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
    WindowData window;

    ItemData* FindItem(short index) { return index >= 1 && index <= short(items.size()) ? &items[index - 1] : nullptr; }
};

// A dialog resource: "DLG/<id>.json" among the module's resource files. False with a message
// when malformed; an absent resource gives a dialog without items.
bool ParseDialogResource(const std::string& bytes, DialogData* data, std::string* error);

Host::DialogLayout LayoutOf(const DialogData& data);

// The client area grows by dx, dy (either may be negative) and the panel's observers hear of it.
void ResizeClient(DialogData& data, short dx, short dy);

}  // namespace DG
