#pragma once
// Alerts and modal dialogs. A modal dialog is built from its dialog resource (size and items);
// while it runs, the host plays the user's actions queued for it into its observers.
#include <memory>

#include "API/Resources.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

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

class PanelObserver {
public:
    virtual ~PanelObserver() = default;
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

// Further list events (clicks, icons, row colours) join here when a dialog needs them.
class ListBoxObserver {
public:
    virtual ~ListBoxObserver() = default;
    virtual void ListBoxDoubleClicked(const ListBoxDoubleClickEvent&) {}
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
};

class ListBox : public Item {
public:
    enum Justification : short { DefaultJust = 0, Left = 0, Center = 256, Right = 512 };
    enum Truncation : short { NoTruncate = 0, EndTruncate = 1 };
    // Row and tab numbers are 1-based; row 0 stands for "no row".
    ListBox(const Panel& panel, short index);
    void Attach(ListBoxObserver& observer);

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

    // The width a row's tab fields may span: the list's width less its scroll bar.
    short GetItemWidth() const;
    short AppendItem();
    void DeleteItem(short row);  // 0 deletes every row
    short GetItemCount() const;
    void SetTabItemText(short row, short tab, const GS::UniString& text);
    GS::UniString GetTabItemText(short row, short tab) const;
    void SelectItem(short row);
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
