/*
 * Reads and writes an element's list data: an object with two optional arrays, descriptors and
 * components, both kept as arrays of ListDataRecord. The two entry points share ReadRecords and
 * WriteRecords, and a flag that is true for components admits the unit code and quantity. Status
 * words come from one table that serves both directions.
 */
#include "ProjectFileListData.hpp"

#include <cmath>

namespace Host {
namespace ProjectFile {

using namespace Model;

namespace {

struct StatusWord {
    ListDataStatus status;
    const char* word;
};

// A new status needs a row here: without one ReadStatus refuses its word and StatusKey writes it
// as "normal".
constexpr StatusWord kStatusWords[] = {
    {ListDataStatus::Normal, "normal"},
    {ListDataStatus::Skipped, "skipped"},
    {ListDataStatus::Local, "local"},
};

ListDataStatus ReadStatus(const JsonNode& v)
{
    const std::string word = v.Utf8();
    for (const StatusWord& s : kStatusWords)
        if (word == s.word) return s.status;
    v.Fail("unknown list-data status " + QuoteJsonText(word) + " (normal, skipped or local)");
}

const char* StatusKey(ListDataStatus status)
{
    for (const StatusWord& s : kStatusWords)
        if (s.status == status) return s.word;
    return "normal";
}

GS::Array<ListDataRecord> ReadRecords(const JsonNode& array, bool components)
{
    GS::Array<ListDataRecord> records;
    for (const JsonNode& v : array.Items()) {
        // The allowed keys depend on the list, so a "quantity" in a descriptor is an error and not
        // silently dropped.
        if (components)
            v.CheckObject({"name", "code", "keyCode", "status", "unitCode", "quantity"});
        else
            v.CheckObject({"name", "code", "keyCode", "status"});
        ListDataRecord record;
        record.name = v.Require("name").Text();
        record.code = v.Text("code");
        record.keyCode = v.Text("keyCode");
        if (const auto status = v.Find("status")) record.status = ReadStatus(*status);
        if (components) {
            record.unitCode = v.Text("unitCode");
            if (const auto quantity = v.Find("quantity")) {
                record.quantity = quantity->Number();
                // Infinity and NaN have no form in JSON, so they could not be written back.
                if (!std::isfinite(record.quantity)) quantity->Fail("expected a finite number");
            }
        }
        records.Push(record);
    }
    return records;
}

void WriteRecords(Writer& w, const char* key, const GS::Array<ListDataRecord>& records, bool components)
{
    if (records.IsEmpty()) return;
    w.Key(key);
    w.StartArray();
    for (const ListDataRecord& r : records) {
        w.StartObject();
        w.Key("name");
        WriteText(w, r.name);
        WriteTextMember(w, "code", r.code);
        WriteTextMember(w, "keyCode", r.keyCode);
        // Normal is left out, so a new ListDataRecord must start with that status, and with
        // quantity 0 for the same reason below.
        if (r.status != ListDataStatus::Normal) {
            w.Key("status");
            w.String(StatusKey(r.status));
        }
        if (components) {
            WriteTextMember(w, "unitCode", r.unitCode);
            if (r.quantity != 0.0) {
                w.Key("quantity");
                w.Double(r.quantity);
            }
        }
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

void ReadElementListData(const JsonNode& object, Element& element)
{
    const auto listData = object.Find("listData");
    if (!listData) return;
    listData->CheckObject({"descriptors", "components"});
    // A list that is present replaces the element's own; a missing one leaves it alone.
    if (const auto descriptors = listData->FindArray("descriptors"))
        element.listDescriptors = ReadRecords(*descriptors, false);
    if (const auto components = listData->FindArray("components"))
        element.listComponents = ReadRecords(*components, true);
}

void WriteElementListData(Writer& w, const Element& element)
{
    // Tested before the key is written, so an empty "listData" object that was read does not come
    // back.
    if (element.listDescriptors.IsEmpty() && element.listComponents.IsEmpty()) return;
    w.Key("listData");
    w.StartObject();
    WriteRecords(w, "descriptors", element.listDescriptors, false);
    WriteRecords(w, "components", element.listComponents, true);
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
