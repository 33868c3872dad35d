#pragma once
// List data of library parts: the rows that the names of an element's list-data components
// encode (rebar, rolled steel, materials, sub-positions), decoded and merged by row key.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Pair.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

namespace ListData {

// Sub-position key and row key.
using RowKey = GS::Pair<GS::UniString, GS::UniString>;

// A rebar row, type "10".
struct Arm {
    GS::UniString pos;
    GS::UniString klass;
    double diam = 0.0;  // millimetres
    double qty = 1.0;
    double dlin = 0.0;  // metres
    double ves_t = 0.0;
    double ves = 0.0;
    bool aux_flag = false;
    bool pm = false;  // counted in running metres
    GS::UniString naen;
    GS::UniString unit;
    GS::UniString key;
};

// A rolled-steel row, type "20".
struct Prokat {
    GS::UniString pos;
    GS::UniString tip_konstr;
    GS::UniString obozn_mater;
    GS::UniString mater;
    GS::UniString obozn;
    GS::UniString naen;
    GS::UniString tip_profile;
    double qty = 1.0;
    double dlin = 0.0;  // metres
    double ves_t = 0.0;
    double ves = 0.0;
    bool pm = false;
    GS::UniString unit;
    GS::UniString key;
};

// A material row, types "30" and "40".
struct Mat {
    GS::UniString pos;
    GS::UniString tip_konstr;
    GS::UniString obozn;
    GS::UniString naen;
    double qty = 0.0;
    double ves = 0.0;
    GS::UniString unit;
    GS::UniString key;
};

// What a sub-position header (type "45") gives.
struct Heading {
    GS::UniString pos;
    GS::UniString obozn;
    GS::UniString naen;
    double qty = 0.0;
    double ves = 0.0;
    GS::UniString unit;
    GS::UniString key;  // set only by a header text
};

// A sub-position: its header and the rows filed under it.
struct Subpos : Heading {
    GS::HashTable<GS::UniString, Prokat> prokat;
    GS::HashTable<GS::UniString, Mat> mat;
    GS::HashTable<GS::UniString, Arm> arm;
};

// The element's own heading stays empty: the decoders fill sub-positions only.
struct LibElement : Heading {
    GS::HashTable<GS::UniString, Subpos> subpos;
    // ListData_ListRowKeys of subpos, stored by the reading driver.
    GS::Array<RowKey> rowKeys;
};

}  // namespace ListData

// Decodes one component's name into the element's rows; texts that are not version 3 list
// data, with an unknown type, too few fields or a required number missing add nothing.
void ListData_Read(ListData::LibElement& element, const GS::UniString& name, const GS::UniString& unit,
                   double quantity);

// Type decoders on the split fields of a name.
void ListData_ReadArm(ListData::LibElement& element, const GS::Array<GS::UniString>& fields,
                      const GS::UniString& unit, double quantity, int version);
void ListData_ReadProkat(ListData::LibElement& element, const GS::Array<GS::UniString>& fields,
                         const GS::UniString& unit, double quantity, int version);
void ListData_ReadMat(ListData::LibElement& element, const GS::Array<GS::UniString>& fields,
                      const GS::UniString& unit, double quantity, int version);
void ListData_ReadSubpos(ListData::LibElement& element, const GS::Array<GS::UniString>& fields,
                         const GS::UniString& unit, double quantity, int version);

// Row keys: blanks and "-" removed, lower case.
GS::UniString ListData_SubposKey(const GS::UniString& name);
GS::UniString ListData_ArmKey(const ListData::Arm& row);
GS::UniString ListData_ProkatKey(const ListData::Prokat& row);
GS::UniString ListData_MatKey(const ListData::Mat& row);
// The value of the item "name=value" in an "@"-separated text; empty when there is none.
GS::UniString ListData_KeyValue(const GS::UniString& text, const GS::UniString& name);

// Every row of every sub-position as (sub-position key, row key): rebar, then material, then
// rolled steel; a header without rows as (key, key).
GS::Array<ListData::RowKey> ListData_ListRowKeys(const ListData::LibElement& element);

// Writes the fields of the element's list-data row at index into the entries of dict that keyText
// names ("{@listdata:…" keys); true when fields were written.
bool ListData_ExpandRows(const API_Guid& elemGuid, Int32 index,
                         const GS::HashTable<API_Guid, ListData::LibElement>& listData, const GS::UniString& keyText,
                         ParamDict& dict);
