#pragma once
// Scripting what the user does in a modal dialog, and reading back what the dialog showed.
// Number answers (Host::QueueDialogAnswer) and scripts share one queue; each modal dialog
// takes the next entry.
#include <functional>
#include <string>
#include <vector>

#include "GS/Types.hpp"

namespace Host {

struct DialogStep {
    enum Kind { SelectRow, Click, DoubleClick, Resize, Close, ListClick };
    Kind kind = Close;
    Int32 a = 0;  // the row (SelectRow, DoubleClick, ListClick), the item (Click), dx (Resize)
    Int32 b = 0;  // dy (Resize), the horizontal offset inside the row (ListClick)
};
inline DialogStep SelectRowStep(Int32 row) { return {DialogStep::SelectRow, row, 0}; }
inline DialogStep ClickStep(Int32 item) { return {DialogStep::Click, item, 0}; }
inline DialogStep DoubleClickStep(Int32 row) { return {DialogStep::DoubleClick, row, 0}; }
inline DialogStep ResizeStep(Int32 dx, Int32 dy) { return {DialogStep::Resize, dx, dy}; }
inline DialogStep CloseStep() { return {DialogStep::Close, 0, 0}; }
inline DialogStep ListClickStep(Int32 row, Int32 x) { return {DialogStep::ListClick, row, x}; }

// Rows are those of the dialog's first list box (1-based; selecting row 0 clears the selection); a
// double click and a list click select the row first.
// Close is the window's close box: the dialog is cancelled.
void QueueDialogScript(const std::vector<DialogStep>& steps);

// The text form, steps separated by ";": "select N", "click N", "double-click N",
// "resize DX DY", "close", "list-click ROW X". False with a message naming the step when malformed.
bool ParseDialogScript(const std::string& text, std::vector<DialogStep>* steps, std::string* error);

struct DialogListColumn {
    Int32 begin = 0;
    Int32 end = 0;
    Int32 justification = 0;
    std::string header;  // UTF-8
    bool sizeable = false;
    Int32 headerJustification = 0;
    Int32 headerWidth = 0;
    Int32 headerMinWidth = 0;
};

struct DialogListCell {
    Int32 iconModule = -1;  // -1: no icon
    Int32 icon = 0;
    std::string colour;  // "#RRGGBB"; empty for the default
};

struct DialogListRow {
    bool enabled = true;
    std::vector<DialogListCell> cells;  // by tab, as many as the list has tab fields
};

struct DialogItemLayout {
    Int32 index = 0;
    std::string kind;  // "button", "list", "text", "browser"
    Int32 x = 0, y = 0, width = 0, height = 0;
    std::string text;
    bool visible = true;
    bool enabled = true;
    std::string textColour;  // "#RRGGBB"; empty for the default
    // list boxes only
    Int32 itemWidth = 0;
    bool headerSynchron = false;
    bool headerPushable = true;
    std::vector<DialogListColumn> columns;  // the tab fields, with the header item of the same number
    std::vector<std::vector<std::string>> rows;  // tab texts of each row
    std::vector<DialogListRow> rowStates;        // icons, colours and greying of each row
    Int32 selected = 0;  // 0: none
};

struct DialogLayout {
    std::string title;
    Int32 width = 0, height = 0;
    Int32 iconModule = -1;  // -1: no icon
    Int32 icon = 0;
    std::vector<DialogItemLayout> items;  // by index
};

struct DialogRecord {
    short resId = 0;
    DialogLayout opened;  // as Invoke found it
    DialogLayout closed;  // as it was when it closed
    bool accepted = false;
    bool scripted = false;
    Int32 stepsPlayed = 0;
    std::string error;  // a step the dialog could not take (no such item or row); the dialog is cancelled
};

// Every modal dialog run since the last Reset, in order.
std::vector<DialogRecord> GetDialogRecords();

// Called with each modal dialog as it closes (the runner prints it); none by default.
void SetDialogSink(std::function<void(const DialogRecord&)> sink);

}  // namespace Host
