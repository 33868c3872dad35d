/*
 * Turns semicolon-separated list-data texts into rows grouped by sub-position, then writes one
 * chosen row into a parameter dictionary. ListData_Read picks a reader by the type code in field
 * 1; the reader parses its fields, builds a normalized key and files the row, merging rows with
 * equal keys. ListData_ListRowKeys flattens the nested tables into pairs of sub-position key and
 * row key. ListData_ExpandRows takes an index into the element's rowKeys, so that list has to be
 * filled after reading and before expanding. The key prefixes 10@, 20@, 30@ and 45@ tie both
 * halves together: the readers build them and the writers choose the row table by them.
 */
#include "ListData.hpp"

#include <cmath>
#include <limits>

#include "Definitions.hpp"
#include "Helpers.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

using Fields = GS::Array<GS::UniString>;

// Decoding never reports, so out-of-range numbers are clamped here silently.
Int32 ClampToInt32(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for values
    // Int32 can't hold, so it is caught first.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<Int32>::max())) return std::numeric_limits<Int32>::max();
    if (value <= static_cast<double>(std::numeric_limits<Int32>::min())) return std::numeric_limits<Int32>::min();
    return static_cast<Int32>(value);
}

Int32 TruncToInt(double value) { return ClampToInt32(std::trunc(value)); }

// Metres to whole millimetres, halves away from zero.
Int32 WholeMM(double metres) { return ClampToInt32(std::round(metres * 1000.0)); }

// "inf" and "nan" are not numbers of a list-data text.
bool ReadNumber(const GS::UniString& text, double& value)
{
    // Parsed into a local so that a failed read leaves the caller's value as it was.
    double read = 0.0;
    if (!UniStringToDouble(text, read) || !std::isfinite(read)) return false;
    value = read;
    return true;
}

// Makes keys insensitive to spaces, hyphens and case: sub-position "KM - 1" and "km1" both end up
// as "45@km1@". Every key builder goes through here, so lookups must use built keys, not raw field
// texts.
GS::UniString NormalizeKey(GS::UniString key)
{
    key.DeleteAll(" ");
    key.DeleteAll("-");
    key.SetToLowerCase();
    return key;
}

// The sub-position of field 0, added empty when new.
ListData::Subpos& SubposOf(ListData::LibElement& element, const Fields& fields)
{
    // Readers call this only after their checks have passed, so a rejected text leaves no empty
    // sub-position behind. The sub-position's own key field is not set here; only
    // ListData_ReadSubpos does that.
    const GS::UniString key = ListData_SubposKey(fields[0]);
    if (!element.subpos.ContainsKey(key)) element.subpos.Add(key, ListData::Subpos());
    return element.subpos.Get(key);
}

// A new key adds the row; an existing one takes it in through merge.
template <class Row, class Merge>
void FileRow(GS::HashTable<GS::UniString, Row>& rows, const Row& row, Merge merge)
{
    // The row's key must be set before filing. A merge changes the stored row in place and leaves
    // alone whatever the callback doesn't touch, so those values stay as the first row gave them.
    Row* stored = rows.GetPtr(row.key);
    if (stored == nullptr) {
        rows.Add(row.key, row);
        return;
    }
    merge(*stored);
}

// The v4 marker wins when a text holds both. The readers accept version 3 only, so a v4 text gets
// as far as its reader and adds nothing.
int VersionOf(const GS::UniString& name)
{
    if (name.Contains("v4%%")) return 4;
    if (name.Contains("v3%%")) return 3;
    return 0;
}

// Where a rebar text keeps its fields: the plain layout, or the one shifted by a marker in
// field 5.
struct ArmLayout {
    UIndex klass, diam, dlin, qty, pm, aux;
};
// The shift is not uniform: klass moves by two fields, the others by one. The highest index is
// aux, 11 here and 12 in the shifted layout, and it sets the minimum field counts in ArmLayoutOf.
constexpr ArmLayout kArmPlain{4, 6, 7, 8, 9, 11};
constexpr ArmLayout kArmShifted{6, 7, 8, 9, 10, 12};

const ArmLayout* ArmLayoutOf(const Fields& fields)
{
    // A marker in field 3 decides the layout for good: if the text is then too short it is
    // rejected, without a look at field 5.
    if (fields.GetSize() > 3 && fields[3].BeginsWith("v3%%")) return fields.GetSize() >= 12 ? &kArmPlain : nullptr;
    if (fields.GetSize() > 5 && fields[5].BeginsWith("v3%%")) return fields.GetSize() >= 13 ? &kArmShifted : nullptr;
    return nullptr;
}

// Sets the total weight and the weight per metre. For 10 bars of 12 mm and 2 m each, u is 20 m and
// the volume about 0.00226 m3. A quantity of 2.26 matches the volume in litres within one percent,
// so ves becomes volume * 7850, about 17.76, and ves_t about 0.888.
void ArmWeight(ListData::Arm& row, double quantity)
{
    const double d = row.diam / 1000.0;
    const double u = row.dlin * row.qty;
    if (d > 0.0 && u > 0.0) {
        const double volume = d * Pi * d * 0.25 * u;
        // A quantity that is the bars' volume in litres, or none, is no weight: steel's is taken.
        const bool volumeOnly = quantity <= 0.0 || std::fabs(quantity - 1000.0 * volume) <= 0.01 * 1000.0 * volume;
        row.ves = volumeOnly ? volume * 7850.0 : quantity;
        row.ves_t = row.ves / u;
        return;
    }
    // Without a positive diameter and total length there is no volume to compare with, so a
    // positive quantity is taken as the weight and ves_t is left as it was.
    row.ves = quantity > 0.0 ? quantity : 0.0;
}

}  // namespace

void ListData_Read(ListData::LibElement& element, const GS::UniString& name, const GS::UniString& unit,
                   double quantity)
{
    const int version = VersionOf(name);
    if (version == 0) return;
    Fields fields;
    SplitText(name, ";", fields, false);
    // The type code is read from field 1 and has to be exactly two characters; other texts are
    // skipped without a report.
    if (fields.GetSize() < 2 || fields[1].GetLength() != 2) return;
    const GS::UniString& type = fields[1];
    if (type == "10") ListData_ReadArm(element, fields, unit, quantity, version);
    else if (type == "20") ListData_ReadProkat(element, fields, unit, quantity, version);
    else if (type == "30" || type == "40") ListData_ReadMat(element, fields, unit, quantity, version);
    else if (type == "45") ListData_ReadSubpos(element, fields, unit, quantity, version);
}

void ListData_ReadArm(ListData::LibElement& element, const Fields& fields, const GS::UniString& unit, double quantity,
                      int version)
{
    if (version != 3) return;
    const ArmLayout* layout = ArmLayoutOf(fields);
    if (layout == nullptr) return;
    ListData::Arm row;
    double length = 0.0;
    // Diameter, length and count are all required: one unreadable number drops the whole row
    // before anything is stored.
    if (!ReadNumber(fields[layout->diam], row.diam) || !ReadNumber(fields[layout->dlin], length) ||
        !ReadNumber(fields[layout->qty], row.qty))
        return;
    row.pos = fields[2];
    row.klass = fields[layout->klass];
    // The text gives millimetres. Row lengths are kept in metres, while diam stays in millimetres.
    row.dlin = length / 1000.0;
    row.pm = fields[layout->pm] == "1";
    row.aux_flag = fields[layout->aux] == "1";
    ArmWeight(row, quantity);
    row.unit = unit;
    row.naen = GS::UniString::Printf("d%d ", static_cast<int>(TruncToInt(row.diam))) + row.klass +
               (row.pm ? GS::UniString("  L = п.м.")
                       : GS::UniString::Printf("  L = %d ", static_cast<int>(WholeMM(row.dlin))));
    row.key = ListData_ArmKey(row);

    FileRow(SubposOf(element, fields).arm, row, [&row](ListData::Arm& stored) {
        // For rows in running metres the length grows but the key keeps the first length. Three
        // rows of 2.5 m end with dlin 7.5 and qty 3, still filed under "2.500000_". Rebuilding the
        // key from the merged row would therefore no longer find it.
        stored.qty += row.qty;
        stored.ves += row.ves;
        if (stored.pm) stored.dlin += row.dlin;
    });
}

void ListData_ReadProkat(ListData::LibElement& element, const Fields& fields, const GS::UniString& unit,
                         double quantity, int version)
{
    if (version != 3 || fields.GetSize() < 15) return;
    ListData::Prokat row;
    row.pos = fields[2];
    row.tip_konstr = fields[6];
    row.obozn_mater = fields[7];
    row.mater = fields[8];
    // Unlike rebar, an unreadable number doesn't reject the row here: the count falls back to 1,
    // the length keeps its default and ves_t falls back to the quantity.
    if (!ReadNumber(fields[9], row.qty)) row.qty = 1.0;
    row.obozn = fields[10];
    row.tip_profile = fields[11];
    double length = 0.0;
    if (ReadNumber(fields[12], length)) row.dlin = length / 1000.0;
    if (!ReadNumber(fields[14], row.ves_t)) row.ves_t = quantity;
    row.ves = quantity;
    row.unit = unit;
    row.naen = row.tip_profile + " " + GS::UniString::Printf("  L = %d", static_cast<int>(WholeMM(row.dlin)));
    row.key = ListData_ProkatKey(row);

    // The first row's weight stays.
    FileRow(SubposOf(element, fields).prokat, row, [&row](ListData::Prokat& stored) {
        stored.qty += row.qty;
        if (stored.pm) stored.dlin += row.dlin;
    });
}

void ListData_ReadMat(ListData::LibElement& element, const Fields& fields, const GS::UniString& unit,
                      double /*quantity*/, int version)
{
    if (version != 3 || fields.GetSize() < 11) return;
    ListData::Mat row;
    if (!ReadNumber(fields[9], row.qty)) return;
    // Types 30 and 40 share this reader and the 30@ key prefix. Type 40 takes its weight from
    // field 8 and its unit from the caller; type 30 takes its unit from field 10 and reads no
    // weight.
    const bool ownWeight = fields[1] == "40";
    row.pos = fields[2];
    row.tip_konstr = ListData_KeyValue(fields[5], "tk");
    row.obozn = fields[6];
    row.naen = fields[7];
    if (ownWeight && !ReadNumber(fields[8], row.ves)) row.ves = 0.0;
    row.unit = ownWeight ? unit : fields[10];
    row.key = ListData_MatKey(row);

    // Only the quantity adds up; the weight stays that of the first row with this key.
    FileRow(SubposOf(element, fields).mat, row, [&row](ListData::Mat& stored) { stored.qty += row.qty; });
}

void ListData_ReadSubpos(ListData::LibElement& element, const Fields& fields, const GS::UniString& unit,
                         double /*quantity*/, int version)
{
    if (version != 3 || fields.GetSize() < 10) return;
    double weight = 0.0;
    if (!ReadNumber(fields[8], weight)) weight = 0.0;
    double qty = 1.0;
    if (!ReadNumber(fields[9], qty)) qty = 1.0;

    // The sub-position's own record may come before or after its rows, since whichever is read
    // first creates the entry.
    ListData::Subpos& subpos = SubposOf(element, fields);
    // A set key marks a sub-position that had a record of its own; ListData_ListRowKeys relies on
    // this to list one that has no rows.
    subpos.key = ListData_SubposKey(fields[0]);
    // Repeated records combine by different rules: a later non-empty text or non-zero weight
    // replaces the earlier one, quantities add up, and the first non-empty unit stays.
    if (!fields[2].IsEmpty()) subpos.pos = fields[2];
    if (!fields[6].IsEmpty()) subpos.obozn = fields[6];
    if (!fields[7].IsEmpty()) subpos.naen = fields[7];
    subpos.qty += qty;
    if (!nearly_equal(weight, 0.0)) subpos.ves = weight;
    if (subpos.unit.IsEmpty()) subpos.unit = unit;
}

GS::UniString ListData_SubposKey(const GS::UniString& name) { return NormalizeKey("45@" + name + "@"); }

// Position "3", class "A500-C" and diameter 12 give "10@3@a500c@12_@". Only rows in running metres
// add their length, so for counted bars the length doesn't separate rows.
GS::UniString ListData_ArmKey(const ListData::Arm& row)
{
    GS::UniString key = "10@" + row.pos + "@" + row.klass + "@" +
                        GS::UniString::Printf("%d_", static_cast<int>(TruncToInt(row.diam))) + "@";
    if (row.pm) key += GS::UniString::Printf("%f_", row.dlin) + "@";
    return NormalizeKey(key);
}

// The length goes in as whole millimetres, so 6 m becomes "6000_" and lengths that round to the
// same millimetre share a row.
GS::UniString ListData_ProkatKey(const ListData::Prokat& row)
{
    return NormalizeKey("20@" + row.pos + "@" + row.tip_konstr + "@" + row.obozn + "@" + row.tip_profile + "@" +
                        GS::UniString::Printf("%d_", static_cast<int>(WholeMM(row.dlin))) + "@");
}

GS::UniString ListData_MatKey(const ListData::Mat& row)
{
    return NormalizeKey("30@" + row.pos + "@" + row.obozn + "@" + row.naen + "@" + row.unit + "@" + row.tip_konstr +
                        "@");
}

// Reads one value from a text of "@"-separated name=value items, as "wall" for "tk" in
// "tk=wall@x=1". A text without any "@" gives an empty result, even when it holds the pair. The
// name and "=" are deleted wherever they occur in the item, so the result can hold neither.
GS::UniString ListData_KeyValue(const GS::UniString& text, const GS::UniString& name)
{
    if (name.IsEmpty() || !text.Contains(name) || !text.Contains("@") || !text.Contains("=")) return {};
    Fields items;
    SplitTextFiltered(text, "@", items, name);
    if (items.IsEmpty()) return {};
    GS::UniString value = items[0];
    value.DeleteAll(name);
    value.DeleteAll("=");
    value.Trim();
    return value;
}

// The position in this list is the index ListData_ExpandRows works with. Within a sub-position the
// order is rebar, materials, then rolled steel; the sub-positions follow the table's iteration
// order.
GS::Array<ListData::RowKey> ListData_ListRowKeys(const ListData::LibElement& element)
{
    GS::Array<ListData::RowKey> rows;
    for (const auto& entry : element.subpos) {
        const GS::UniString& key = entry.key;
        const ListData::Subpos& subpos = entry.value;
        // A sub-position without rows is listed by its own key in both places, so its row key
        // starts with 45@ and matches none of the row kinds in WriteRow.
        if (subpos.arm.IsEmpty() && subpos.mat.IsEmpty() && subpos.prokat.IsEmpty() && !subpos.key.IsEmpty())
            rows.Push({key, key});
        for (const auto& row : subpos.arm) rows.Push({key, row.key});
        for (const auto& row : subpos.mat) rows.Push({key, row.key});
        for (const auto& row : subpos.prokat) rows.Push({key, row.key});
    }
    return rows;
}

namespace {

// Updates only the entries the caller put into the dictionary beforehand.
struct FieldWriter {
    // Held by reference, like the GUID, so a writer must not outlive the call that builds it.
    ParamDict& dict;
    const API_Guid& elemGuid;
    GS::UniString prefix;  // "arm.", "elem." …

    void Text(const char* field, const GS::UniString& value) const
    {
        AddValueToParamDict(dict, elemGuid, ParamPrefix::Listdata, prefix + field, value, true);
    }
    void Real(const char* field, double value) const
    {
        AddValueToParamDict(dict, elemGuid, ParamPrefix::Listdata, prefix + field, value, true);
    }
    void Length(const char* field, double metres) const
    {
        AddLengthValueToParamDict(GetValueContext(), dict, elemGuid, ParamPrefix::Listdata, prefix + field, metres,
                                  true);
    }
    // Writes to "elem.type" whatever the prefix is, as the kind exists only among the neutral
    // fields.
    void Type(const char* type) const
    {
        AddValueToParamDict(dict, elemGuid, ParamPrefix::Listdata, "elem.type", GS::UniString(type), true);
    }
};

// Rows counted in running metres give their length as quantity and the weight per metre.
void WriteAmounts(const FieldWriter& w, bool pm, double qty, double ves, double dlin, double ves_t)
{
    // For rebar merged to 5 m at 0.888 per metre, qty is 5 and ves 0.888, so their product is
    // still the total weight. Counted rows give the piece count and the stored ves.
    w.Real("qty", pm ? dlin : qty);
    w.Real("ves", pm ? ves_t : ves);
}

void WriteArm(const FieldWriter& w, const ListData::Arm& row)
{
    w.Text("pos", row.pos);
    w.Text("unit", row.unit);
    w.Text("klass", row.klass);
    w.Real("ves_t", row.ves_t);
    w.Length("dlin", row.dlin);
    // The diameter is stored in millimetres but Length expects metres.
    w.Length("diam", row.diam / 1000.0);
    w.Text("naen", row.naen);
    WriteAmounts(w, row.pm, row.qty, row.ves, row.dlin, row.ves_t);
}

// The kind-neutral fields leave out the steel's material.
void WriteProkat(const FieldWriter& w, const ListData::Prokat& row, bool withMaterial)
{
    w.Text("pos", row.pos);
    w.Text("tip_konstr", row.tip_konstr);
    if (withMaterial) {
        w.Text("obozn_mater", row.obozn_mater);
        w.Text("mater", row.mater);
    }
    w.Text("obozn", row.obozn);
    w.Text("tip_profile", row.tip_profile);
    w.Text("unit", row.unit);
    w.Text("naen", row.naen);
    w.Real("ves_t", row.ves_t);
    w.Length("dlin", row.dlin);
    WriteAmounts(w, row.pm, row.qty, row.ves, row.dlin, row.ves_t);
}

void WriteMat(const FieldWriter& w, const ListData::Mat& row)
{
    w.Text("pos", row.pos);
    w.Text("tip_konstr", row.tip_konstr);
    w.Text("obozn", row.obozn);
    w.Text("naen", row.naen);
    w.Text("unit", row.unit);
    w.Real("qty", row.qty);
    w.Real("ves", row.ves);
}

void WriteSubpos(const FieldWriter& w, const ListData::Subpos& subpos)
{
    w.Text("obozn", subpos.obozn);
    w.Text("naen", subpos.naen);
    w.Text("unit", subpos.unit);
    w.Real("ves", subpos.ves);
    w.Text("pos", subpos.pos);
    w.Real("qty", subpos.qty);
}

// None means the key text didn't ask for this row's kind or the key is a sub-position's; Missing
// means it was asked for but the table has no such row, which makes the whole expansion fail.
enum class RowWrite { None, Written, Missing };

// The row of the key's kind, when the key text asks for that kind or for "elem." fields.
RowWrite WriteRow(ParamDict& dict, const API_Guid& elemGuid, const ListData::Subpos& subpos,
                  const GS::UniString& rowKey, const GS::UniString& keyText)
{
    // A request for "elem." fields fits every row kind. Once a row qualifies, both its own and its
    // neutral fields are offered to the dictionary, whichever of them was asked for.
    const bool elem = keyText.Contains("{@listdata:elem.");
    const FieldWriter neutral{dict, elemGuid, "elem."};
    if (rowKey.BeginsWith("10@") && (elem || keyText.Contains("{@listdata:arm."))) {
        const ListData::Arm* row = subpos.arm.GetPtr(rowKey);
        if (row == nullptr) return RowWrite::Missing;
        WriteArm(FieldWriter{dict, elemGuid, "arm."}, *row);
        neutral.Type("arm");
        WriteArm(neutral, *row);
        return RowWrite::Written;
    }
    if (rowKey.BeginsWith("20@") && (elem || keyText.Contains("{@listdata:prokat."))) {
        const ListData::Prokat* row = subpos.prokat.GetPtr(rowKey);
        if (row == nullptr) return RowWrite::Missing;
        WriteProkat(FieldWriter{dict, elemGuid, "prokat."}, *row, true);
        neutral.Type("prokat");
        WriteProkat(neutral, *row, false);
        return RowWrite::Written;
    }
    if (rowKey.BeginsWith("30@") && (elem || keyText.Contains("{@listdata:mat."))) {
        const ListData::Mat* row = subpos.mat.GetPtr(rowKey);
        if (row == nullptr) return RowWrite::Missing;
        WriteMat(FieldWriter{dict, elemGuid, "mat."}, *row);
        neutral.Type("mat.object");
        WriteMat(neutral, *row);
        return RowWrite::Written;
    }
    return RowWrite::None;
}

// A threshold for the report only: rows past it are still expanded.
constexpr USize kMaxRows = 50;

}  // namespace

bool ListData_ExpandRows(const API_Guid& elemGuid, Int32 index,
                         const GS::HashTable<API_Guid, ListData::LibElement>& listData, const GS::UniString& keyText,
                         ParamDict& dict)
{
    const ListData::LibElement* element = listData.GetPtr(elemGuid);
    // False covers an unknown element, an index outside the list and a row the key text asks
    // nothing of, so the result alone doesn't tell the end of the list from a row that doesn't
    // apply.
    if (element == nullptr || index < 0) return false;
    const GS::Array<ListData::RowKey>& rows = element->rowKeys;
    if (static_cast<USize>(index) >= rows.GetSize()) return false;
    // Tested at index 0 only, so going through the rows once reports once. With 60 rows the
    // message gives 60 and 10 over the limit.
    if (index == 0 && rows.GetSize() > kMaxRows) {
        const int count = static_cast<int>(rows.GetSize());
        report_error("Spec err",
                     GS::UniString::Printf("Max libdata over critical - %d, rows over limit - %d", count,
                                           count - static_cast<int>(kMaxRows)),
                     NoError, elemGuid);
    }

    const ListData::RowKey& row = rows[static_cast<UIndex>(index)];
    const ListData::Subpos* subpos = element->subpos.GetPtr(row.first);
    if (subpos == nullptr) return false;

    const RowWrite rowWrite = WriteRow(dict, elemGuid, *subpos, row.second, keyText);
    // Leaves before the sub-position is written, so a missing row doesn't give a half-filled
    // result.
    if (rowWrite == RowWrite::Missing) return false;

    // Neutral fields count as a request for the sub-position only when the entry is the
    // sub-position itself; for other rows they belong to the row.
    const bool subposAsked = keyText.Contains("{@listdata:subpos.") ||
                             (row.second.BeginsWith("45@") && keyText.Contains("{@listdata:elem."));
    if (subposAsked) {
        WriteSubpos(FieldWriter{dict, elemGuid, "subpos."}, *subpos);
        // If a row was written, the neutral fields already describe it and must not be overwritten
        // with the sub-position's values.
        if (rowWrite == RowWrite::None) {
            const FieldWriter neutral{dict, elemGuid, "elem."};
            neutral.Type("subpos");
            WriteSubpos(neutral, *subpos);
        }
    }
    return rowWrite == RowWrite::Written || subposAsked;
}
