#pragma once
// The finishing results a run writes into its zones: per-room tables of finishing materials with
// their areas, the same tables summed over the zones of one finishing type, and three totals.
// The values are only queued here; the draw stage writes the queue.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Pair.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// How one result table is laid out; widths are in the host's text-width units.
struct ColumnFormat {
    Int16 fontIndex = 1;
    double fontSize = 2.5;
    double materialWidth = 40.0;
    double areaWidth = 20.0;
    double fill1Width = 1.0;
    double fill2Width = 1.0;
    GS::UniString fill1 = GS::UniString(u"\u2007");  // blanks inside material names
    GS::UniString fill2 = GS::UniString(u"\u202F");  // pads texts to a column width
    GS::UniString areaFiller;                        // the area column beside a name's inner lines
    GS::UniString rowSeparator;                      // between two materials
};

// Material text → area in square metres.
using MaterialAreas = GS::HashTable<GS::UniString, double>;
// TypeOtd → material text → area. Never holds an area below 1e-6 or a text with "----".
using FinishAreaTable = GS::HashTable<Int32, MaterialAreas>;
// TypeOtd → result key, in the order the keys are written.
using TypeKeyList = GS::Array<GS::Pair<Int32, GS::UniString>>;
// One row of a table: material text and area.
using MaterialRow = GS::Pair<GS::UniString, double>;
using ColumnFormatTable = GS::HashTable<GS::UniString, ColumnFormat>;

struct ZoneResultContext {
    ParamDictByElement queue;                             // written by the draw stage
    ColumnFormatTable formats;                            // by result key, parsed once per run
    GS::HashTable<GS::UniString, FinishAreaTable> byType;  // by finishing type text
    GS::Array<API_Guid> zones;                            // zones whose tables were written
};

// A room's totals and tables, queued for its zone.
void ZoneResult_Write(const OtdRoom& room, const ParamDictByElement& readDict, ZoneResultContext& context);
// The by-type tables of every zone whose tables were written.
void ZoneResult_WriteByType(const GS::HashTable<API_Guid, OtdRoom>& rooms, const ParamDictByElement& readDict,
                            ZoneResultContext& context);

// Skirting and cornice lengths and the reveal area, queued even when unchanged.
void ZoneResult_WriteTotals(const OtdRoom& room, const ParamDict& zoneValues, ZoneResultContext& context);
// Nothing for an empty key or one the zone does not hold.
void ZoneResult_QueueTotal(const API_Guid& zoneGuid, const ParamDict& zoneValues, const GS::UniString& key,
                           double value, ParamDictByElement& queue);

FinishAreaTable ZoneResult_CollectAreas(const OtdRoom& room);
void FinishAreaTable_Add(FinishAreaTable& table, Int32 typeOtd, const GS::UniString& text, double area);
// The areas of the types present, summed per material text.
MaterialAreas FinishAreaTable_MergeTypes(const FinishAreaTable& table, const GS::Array<Int32>& types);

// The room's tables, and its areas added to its finishing type's sums.
void ZoneResult_WriteRoomTables(const OtdRoom& room, const ParamDictByElement& readDict, ZoneResultContext& context);
// One set of tables for the zone: every key the zone holds gets the materials of its types.
void ZoneResult_WriteTable(const ColumnFormatTable& formats, const API_Guid& zoneGuid, ParamDictByElement& queue,
                           const ParamDictByElement& readDict, const FinishAreaTable& areas, const TypeKeyList& keys);

// The layout written in a result property's description, stored under key.
void ColumnFormat_Parse(const GS::UniString& description, const GS::UniString& key, ColumnFormatTable& formats);
// Rows in natural order; texts that sort equal make one row, the last one's text with their summed area.
GS::Array<MaterialRow> MaterialAreas_Order(const MaterialAreas& materials);
// An absurd column format can make a row millions of characters long: a table stops before it
// would pass this, and a name is cut to MaxTableNameCharacters before it is broken into lines.
constexpr USize MaxTableTextCharacters = 1u << 20;
constexpr USize MaxTableNameCharacters = 1000;
// The table text of the rows; empty for no rows.
GS::UniString ColumnFormat_TableText(const ColumnFormat& format, const GS::Array<MaterialRow>& rows);

// Natural order of two zero-terminated byte texts: digit runs compare as numbers, of any length.
int NaturalCompareBytes(const char* a, const char* b);

}  // namespace Roombook
