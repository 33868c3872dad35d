#pragma once
// Alerts and modal dialogs. A modal dialog is built from its dialog resource (size and items);
// while it runs, the host plays the user's actions queued for it into its observers.
#include <memory>

#include "API/Resources.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Gfx/Color.hpp"

enum DGAlertType { DG_ERROR = 1, DG_WARNING = 2, DG_INFORMATION = 3 };

// Shows an alert; returns the 1-based button pressed (always 1 here).
short DGAlert(DGAlertType type, const GS::UniString& title, const GS::UniString& text,
              const GS::UniString& smallText = GS::UniString(), const GS::UniString& button1 = "OK",
              const GS::UniString& button2 = GS::UniString(), const GS::UniString& button3 = GS::UniString());

namespace DG {

struct DialogData;  // the host's side of one dialog
class Panel;
class Button;
class ListBox;

// ---- events and observers ----

class PanelResizeEvent {
public:
    PanelResizeEvent(short dx, short dy) : dx_(dx), dy_(dy) {}
    short GetHorizontalChange() const { return dx_; }
    short GetVerticalChange() const { return dy_; }

private:
    short dx_;
    short dy_;
};

class PanelIdleEvent {
public:
    explicit PanelIdleEvent(Panel* source) : source_(source) {}
    Panel* GetSource() const { return source_; }

private:
    Panel* source_;
};

class PanelCloseRequestEvent {
public:
    explicit PanelCloseRequestEvent(Panel* source) : source_(source) {}
    Panel* GetSource() const { return source_; }

private:
    Panel* source_;
};

class PanelObserver {
public:
    virtual ~PanelObserver() = default;
    // The user asks to close the window; it closes only when an observer accepts.
    virtual void PanelCloseRequested(const PanelCloseRequestEvent&, bool* /*accepted*/) {}
    // The host's idle event, sent to panels that enabled it.
    virtual void PanelIdle(const PanelIdleEvent&) {}
    virtual void PanelResized(const PanelResizeEvent&) {}
};

class ButtonClickEvent {
public:
    explicit ButtonClickEvent(Button* source) : source_(source) {}
    Button* GetSource() const { return source_; }

private:
    Button* source_;
};

class ButtonItemObserver {
public:
    virtual ~ButtonItemObserver() = default;
    virtual void ButtonClicked(const ButtonClickEvent&) {}
};

class ListBoxDoubleClickEvent {
public:
    explicit ListBoxDoubleClickEvent(ListBox* source) : source_(source) {}
    ListBox* GetSource() const { return source_; }

private:
    ListBox* source_;
};

// A click in a list: the row under the mouse is selected before observers hear of it.
class ListBoxClickEvent {
public:
    ListBoxClickEvent(ListBox* source, short row, short x, short y) : source_(source), row_(row), x_(x), y_(y) {}
    ListBox* GetSource() const { return source_; }
    short GetRow() const { return row_; }
    // From the top left of the clicked row.
    short GetMouseOffsetX() const { return x_; }
    short GetMouseOffsetY() const { return y_; }

private:
    ListBox* source_;
    short row_;
    short x_;
    short y_;
};

class ListBoxObserver {
public:
    virtual ~ListBoxObserver() = default;
    virtual void ListBoxDoubleClicked(const ListBoxDoubleClickEvent&) {}
    virtual void ListBoxClicked(const ListBoxClickEvent&) {}
};

// Kept for dialogs that derive from them; these items send nothing the add-on handles yet.
class CheckItemObserver {
public:
    virtual ~CheckItemObserver() = default;
};

class StaticTextObserver {
public:
    virtual ~StaticTextObserver() = default;
};

// Panel::AttachToAllItems attaches it to every item whose observer kind it also is.
class CompoundItemObserver {
public:
    virtual ~CompoundItemObserver() = default;
};

// An icon by resource module and id; module BuiltInIcons holds the host's own images
// (1 information, 2 warning, -3 ticked check box, -4 empty check box).
class Icon {
public:
    static constexpr GSResModule BuiltInIcons = -4;
    Icon() = default;
    Icon(GSResModule module, short id) : module_(module), id_(id) {}
    GSResModule GetResourceModule() const { return module_; }
    short GetResourceId() const { return id_; }
    bool IsEmpty() const { return module_ == InvalidResModule; }
    bool operator==(const Icon& other) const { return module_ == other.module_ && id_ == other.id_; }
    bool operator!=(const Icon& other) const { return !(*this == other); }

private:
    GSResModule module_ = InvalidResModule;
    short id_ = 0;
};

// ---- items ----

// An item of a dialog, by its 1-based index in the dialog resource. Sizes in pixels.
class Item {
public:
    Item(const Panel& panel, short index);
    virtual ~Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    short GetId() const { return index_; }
    void SetText(const GS::UniString& text);
    GS::UniString GetText() const;
    short GetX() const;
    short GetY() const;
    short GetWidth() const;
    short GetHeight() const;
    void Move(short dx, short dy);
    void Resize(short dw, short dh);
    void SetWidth(short width);
    void SetHeight(short height);
    void Show();
    void Hide();
    bool IsVisible() const;
    void Enable();
    void Disable();
    bool IsEnabled() const;

protected:
    DialogData& Data() const { return *data_; }

private:
    DialogData* data_;
    short index_;
};

class Button : public Item {
public:
    Button(const Panel& panel, short index);
    void Attach(ButtonItemObserver& observer);
    void Detach(ButtonItemObserver& observer);
};

class StaticText : public Item {
public:
    StaticText(const Panel& panel, short index);
    void SetTextColor(const Gfx::Color& color);
    Gfx::Color GetTextColor() const;
};

class CenterText : public StaticText {
public:
    CenterText(const Panel& panel, short index) : StaticText(panel, index) {}
};

class ListBox : public Item {
public:
    enum Justification : short { DefaultJust = 0, Left = 0, Center = 256, Right = 512 };
    enum Truncation : short { NoTruncate = 0, EndTruncate = 1 };
    // Row and tab numbers are 1-based; row 0 stands for "no row".
    ListBox(const Panel& panel, short index);
    void Attach(ListBoxObserver& observer);
    void Detach(ListBoxObserver& observer);

    void SetTabFieldCount(short count);
    short GetTabFieldCount() const;
    void SetTabFieldProperties(short tab, short begPos, short endPos, Justification just, Truncation trunc,
                               bool hasSeparator = false, bool status = true);
    short GetTabFieldBeginPosition(short tab) const;
    short GetTabFieldEndPosition(short tab) const;

    void SetHeaderSynchron(bool synchron);
    void SetHeaderItemCount(short count);
    void SetHeaderItemText(short item, const GS::UniString& text);
    void SetHeaderItemSizeableFlag(short item, bool sizeable);
    void SetHeaderPushableButtons(bool pushable);
    void SetHeaderItemStyle(short item, Justification just, Truncation trunc = NoTruncate);
    void SetHeaderItemSize(short item, short width);
    void SetHeaderItemMinSize(short item, short width);

    // The width a row's tab fields may span: the list's width less its scroll bar.
    short GetItemWidth() const;
    short AppendItem();
    void DeleteItem(short row);  // 0 deletes every row
    short GetItemCount() const;
    void SetTabItemText(short row, short tab, const GS::UniString& text);
    GS::UniString GetTabItemText(short row, short tab) const;
    void SetTabItemIcon(short row, short tab, const Icon& icon);
    Icon GetTabItemIcon(short row, short tab) const;
    void SetTabItemColor(short row, short tab, const Gfx::Color& color);
    // A disabled row is drawn greyed.
    void EnableItem(short row);
    void DisableItem(short row);
    bool IsItemEnabled(short row) const;
    void SelectItem(short row);
    void DeselectItem(short row);
    short GetSelectedItem() const;
};

class SingleSelListBox : public ListBox {
public:
    SingleSelListBox(const Panel& panel, short index) : ListBox(panel, index) {}
};

// ---- dialogs ----

enum ModalResponse { Accept = 1, Cancel = 2 };

class Panel {
public:
    Panel(GSResModule resModule, short resId);
    virtual ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    void Attach(PanelObserver& observer);
    void Detach(PanelObserver& observer);
    void AttachToAllItems(CompoundItemObserver& observer);
    void DetachFromAllItems(CompoundItemObserver& observer);
    // Every item of the panel at once.
    void DisableItems();
    void EnableItems();
    void SetIcon(const Icon& icon);
    void SetTitle(const GS::UniString& title);
    GS::UniString GetTitle() const;
    short GetWidth() const;
    short GetHeight() const;
    short GetResourceId() const { return resId_; }
    DialogData& Data() const { return *data_; }

private:
    short resId_;
    std::unique_ptr<DialogData> data_;
};

// Invoke takes the next entry of the host's answer queue. A number answer: 0 (or an empty queue)
// cancels, any other number accepts with that answer. A scripted answer: the user's actions are
// played in order into the observers until one of them posts a close request; a script that
// ends without one cancels, as the user closing the window would.
class ModalDialog : public Panel {
public:
    ModalDialog(GSResModule resModule, short resId, GSResModule dialogIconModule = InvalidResModule);
    bool Invoke();
    void PostCloseRequest(ModalResponse response);
    Int32 GetAnswer() const { return answer_; }

protected:
    // Called after a number answer is known and before Invoke returns, so a dialog can set its result.
    virtual void Answered(Int32 answer) {}

private:
    Int32 answer_ = 0;
};

}  // namespace DG
