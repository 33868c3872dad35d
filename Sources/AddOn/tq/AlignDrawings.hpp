#pragma once
// Lines up the selected drawings on a layout from a clicked point, side by side in the order
// of their views, so that the hotspots marked inside them meet.
#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/Database.hpp"
#include "GS/Array.hpp"

// The menu command.
void AlignDrawingsByPoints();

// The selected drawings that show a view of the model, in the natural order of their view texts.
GS::Array<API_Guid> GetSortedDrawings(const GS::Array<API_Guid>& selected);
// The drawing's new position from its marks: at the clicked point `fixed` for a drawing with a
// fixing mark, else at the insertion point, which then moves right by the drawing's span.
GSErrCode AlignOneDrawingsByPoints(const API_Guid& drawing, const API_DatabaseInfo& startDatabase,
                                   const API_WindowInfo& startWindow, const API_Coord& fixed, API_Coord& insertion,
                                   API_Coord& position);
void RestoreStartDatabaseAndWindow(const API_DatabaseInfo& startDatabase, const API_WindowInfo& startWindow);
