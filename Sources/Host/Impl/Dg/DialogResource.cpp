/*
 * Reads a dialog resource from JSON into DialogData, and copies DialogData into the plain layout
 * structures handed to the host. Parsing goes from the root's members to the items and their
 * rectangles, refusing unknown keys and passing a message upwards that gains its position on the
 * way. The way out converts texts to UTF-8 and colours to hexadecimal, and gives list boxes their
 * columns, rows and row states. The two directions share nothing but DialogData, which may have
 * changed in between.
 */
#include <rapidjson/document.h>

#include <algorithm>

#include "Dg/DialogData.hpp"
#include "JsonInput.hpp"

namespace DG {

namespace {

// Each channel gives two digits, the upper four bits first: 128 is 8 * 16 + 0 and becomes "80", so
// red 255, green 128, blue 0 reads "#FF8000".
std::string ColourText(const Gfx::Color& color)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (const unsigned char channel : {color.GetRed(), color.GetGreen(), color.GetBlue()}) {
        text += digits[channel >> 4];
        text += digits[channel & 15];
    }
    return text;
}

Host::DialogListRow RowStateOf(const ListRowState& state, size_t tabCount)
{
    Host::DialogListRow row;
    row.enabled = state.enabled;
    // The state's cells grow on demand and may be fewer than the tabs, so the row is widened to
    // the larger count. With three tabs and one stored cell, the last two come out with default
    // values.
    row.cells.resize(std::max(tabCount, state.cells.size()));
    for (size_t t = 0; t < state.cells.size(); ++t) {
        const ListCell& cell = state.cells[t];
        if (!cell.icon.IsEmpty()) {
            row.cells[t].iconModule = cell.icon.GetResourceModule();
            row.cells[t].icon = cell.icon.GetResourceId();
        }
        if (cell.hasColor) row.cells[t].colour = ColourText(cell.color);
    }
    return row;
}

// The count must match exactly and each number must be an integer from 0 to 32767, which a short
// can hold. On false, out may be partly filled; the callers read into a local array and drop it
// then.
bool ReadShorts(const rapidjson::Value& value, size_t count, short* out)
{
    if (!value.IsArray() || value.Size() != count) return false;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        if (!value[i].IsInt() || value[i].GetInt() < 0 || value[i].GetInt() > 32767) return false;
        out[i] = static_cast<short>(value[i].GetInt());
    }
    return true;
}

// Keys may come in any order, and those left out keep ItemData's defaults, except "kind", which is
// required. The message starts at the key; the caller puts the item's position in front.
bool ReadItem(const rapidjson::Value& value, ItemData* item, std::string* error)
{
    if (!value.IsObject()) return *error = "not an object", false;
    for (const auto& member : value.GetObject()) {
        const std::string key = member.name.GetString();
        if (key == "kind") {
            // A kind that is not a string matches none of the names and gets the same message as
            // an unknown one.
            const std::string kind = member.value.IsString() ? member.value.GetString() : "";
            if (kind == "button")
                item->kind = ItemData::Button;
            else if (kind == "singleSelListBox")
                item->kind = ItemData::ListBox;
            else if (kind == "centerText")
                item->kind = ItemData::StaticText;
            else if (kind == "browser")
                item->kind = ItemData::Browser;
            else
                return *error = "kind: not \"button\", \"singleSelListBox\", \"centerText\" or \"browser\"", false;
        } else if (key == "rect") {
            short rect[4];
            if (!ReadShorts(member.value, 4, rect)) return *error = "rect: not [x, y, width, height]", false;
            item->x = rect[0], item->y = rect[1], item->width = rect[2], item->height = rect[3];
        } else if (key == "header") {
            if (!member.value.IsBool()) return *error = "header: not a boolean", false;
            item->hasHeader = member.value.GetBool();
        } else {
            return *error = key + ": unknown key", false;
        }
    }
    // Checked explicitly because the default kind is Button, and an item without the key would
    // otherwise pass as a button.
    if (!value.HasMember("kind")) return *error = "kind: missing", false;
    return true;
}

}  // namespace

// Fills data while it reads, so after false it may hold the title, size or items that came before
// the fault. Items are appended to those already there, so data should start out empty.
bool ParseDialogResource(const std::string& bytes, DialogData* data, std::string* error)
{
    rapidjson::Document doc;
    Host::JsonSyntaxError syntaxError;
    if (!Host::ParseJsonText(doc, bytes, false, &syntaxError)) return *error = syntaxError.message, false;
    if (!doc.IsObject()) return *error = "the root is not an object", false;
    for (const auto& member : doc.GetObject()) {
        const std::string key = member.name.GetString();
        if (key == "size") {
            short size[2];
            if (!ReadShorts(member.value, 2, size)) return *error = "size: not [width, height]", false;
            data->width = size[0], data->height = size[1];
        } else if (key == "title") {
            if (!member.value.IsString()) return *error = "title: not a string", false;
            data->title = GS::UniString(std::string(member.value.GetString(), member.value.GetStringLength()));
        } else if (key == "items") {
            if (!member.value.IsArray()) return *error = "items: not an array", false;
            for (rapidjson::SizeType i = 0; i < member.value.Size(); ++i) {
                ItemData item;
                // The position in the message counts from 0, unlike the item indexes of the
                // dialog: a bad rectangle in the third item reads "items/2/rect: not [x, y, width,
                // height]".
                if (!ReadItem(member.value[i], &item, error)) {
                    *error = "items/" + std::to_string(i) + "/" + *error;
                    return false;
                }
                // Keeps the resource's order, which fixes the item numbers, as FindItem takes item
                // 1 from the first place.
                data->items.push_back(item);
            }
        } else {
            *error = key + ": unknown key";
            return false;
        }
    }
    return true;
}

Host::DialogLayout LayoutOf(const DialogData& data)
{
    Host::DialogLayout layout;
    layout.title = data.title.ToUtf8();
    layout.width = data.width;
    layout.height = data.height;
    if (!data.icon.IsEmpty()) {
        layout.iconModule = data.icon.GetResourceModule();
        layout.icon = data.icon.GetResourceId();
    }
    for (size_t i = 0; i < data.items.size(); ++i) {
        const ItemData& item = data.items[i];
        Host::DialogItemLayout out;
        out.index = static_cast<Int32>(i + 1);
        // Indexed by ItemData::Kind, so the order must follow that enumeration: Button is 0 and
        // Browser 3. The words differ from those the resource uses.
        static const char* const kinds[] = {"button", "list", "text", "browser"};
        out.kind = kinds[item.kind];
        out.x = item.x, out.y = item.y, out.width = item.width, out.height = item.height;
        out.text = item.text.ToUtf8();
        out.visible = item.visible;
        out.enabled = item.enabled;
        if (item.hasTextColor) out.textColour = ColourText(item.textColor);
        if (item.kind == ItemData::ListBox) {
            // The width comes from the add-on's own object and is 0 when it made none. The cast is
            // unchecked and relies on the object of a list item being a ListBox.
            out.itemWidth = item.object != nullptr ? static_cast<const ListBox*>(item.object)->GetItemWidth() : 0;
            out.headerSynchron = item.headerSynchron;
            out.headerPushable = item.headerPushable;
            for (size_t t = 0; t < item.tabs.size(); ++t) {
                Host::DialogListColumn column;
                column.begin = item.tabs[t].begin;
                column.end = item.tabs[t].end;
                column.justification = item.tabs[t].justification;
                // Columns follow the tabs. A tab beyond the header's entries keeps default header
                // values, and header entries beyond the tabs are not passed on.
                if (t < item.header.size()) {
                    column.header = item.header[t].text.ToUtf8();
                    column.sizeable = item.header[t].sizeable;
                    column.headerJustification = item.header[t].justification;
                    column.headerWidth = item.header[t].width;
                    column.headerMinWidth = item.header[t].minWidth;
                }
                out.columns.push_back(column);
            }
            for (const auto& row : item.rows) {
                out.rows.emplace_back();
                for (const GS::UniString& text : row) out.rows.back().push_back(text.ToUtf8());
            }
            // Row states go out as a list beside the rows, matched by position, each widened to
            // the number of tabs.
            for (const ListRowState& state : item.rowStates) out.rowStates.push_back(RowStateOf(state, item.tabs.size()));
            out.selected = item.selected;
        }
        layout.items.push_back(out);
    }
    return layout;
}

}  // namespace DG
