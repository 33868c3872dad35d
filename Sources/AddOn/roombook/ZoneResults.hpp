#pragma once
// The finishing results a run writes into its zones: per-room tables of finishing materials with
// their areas, the same tables summed over the zones of one finishing type, and three totals.
// The values are only queued here; the draw stage writes the queue.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "roombook/RoombookTables.hpp"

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

// TypeOtd → material text → area in square metres.
using FinishAreaTable = GS::HashTable<Int32, GS::HashTable<GS::UniString, double>>;

struct ZoneResultContext {
    ParamDictByElement queue;                             // written by the draw stage
    GS::HashTable<GS::UniString, ColumnFormat> formats;   // by result key, parsed once per run
    GS::HashTable<GS::UniString, FinishAreaTable> byType;  // by finishing type text
    GS::Array<API_Guid> zones;                            // zones whose tables were written
};

// A room's totals and tables, queued for its zone.
void ZoneResult_Write(const OtdRoom& room, const ParamDictByElement& readDict, ZoneResultContext& context);
// The by-type tables of every zone whose tables were written.
void ZoneResult_WriteByType(const GS::HashTable<API_Guid, OtdRoom>& rooms, const ParamDictByElement& readDict,
                            ZoneResultContext& context);

}  // namespace Roombook
