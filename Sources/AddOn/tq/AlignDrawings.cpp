/*
 * Lines up the selected drawings on a layout, starting from a clicked point, by mark hotspots
 * found inside each drawing. Each drawing's own database is opened in turn to read the marks and
 * compute a position, and the start view is restored afterwards. A running insertion point carries
 * the end of one drawing to the start of the next, so the sorted order decides the layout. Nothing
 * is changed until every position is known; the moves then run together in one undoable command.
 */
#include "tq/AlignDrawings.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "API/ElementFilter.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Navigation.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "ElementTypes.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "tq/DocView.hpp"

namespace {

constexpr API_AttributeIndex MarkLayer = 1;
constexpr short OrdinaryMarkPen = 143;
constexpr short FixingMarkPen = 163;

struct NaturalLess {
    bool operator()(const std::string& left, const std::string& right) const
    {
        return NaturalCompare(left.c_str(), right.c_str()) < 0;
    }
};

// The search is bounded by the array, so a text that fills all 256 bytes without a terminator is
// not read past its end. The result is UTF-8, converted from the system's default encoding.
std::string ViewText(const char (&text)[256])
{
    const std::string bytes(text, std::find(text, text + sizeof(text), '\0'));
    return GS::UniString(bytes.c_str(), GS::CC_Default).ToCStr(0, GS::MaxUSize, GS::CC_UTF8).Get();
}

// The moves of the first pass, done in one undo step; every failed move is reported, and any
// failure takes all of them back so that no row is left half aligned.
GSErrCode MoveDrawings(const GS::Array<API_Guid>& drawings, const GS::Array<API_Coord>& positions)
{
    GSErrCode result = NoError;
    // Drawings and positions are parallel arrays: index i in one belongs to index i in the other.
    for (UIndex i = 0; i < drawings.GetSize(); ++i) {
        API_Element element;
        element.header.guid = drawings[i];
        GSErrCode err = ACAPI_Element_Get(&element);
        if (err != NoError) {
            report_error("AlignOneDrawingsByPoints", "ACAPI_Element_Get", err, drawings[i]);
        } else {
            element.drawing.pos = positions[i];
            // The computed position is that of the drawing's own origin, since mark coordinates
            // are measured from it. With another anchor the marks would miss their target.
            element.drawing.useOwnOrigoAsAnchor = true;
            element.drawing.isCutWithFrame = false;
            // Only the fields set in the mask are written by the change; each field assigned above
            // therefore needs its own mask line.
            API_ElementMask mask;
            ACAPI_ELEMENT_MASK_CLEAR(mask);
            ACAPI_ELEMENT_MASK_SET(mask, API_DrawingType, pos);
            ACAPI_ELEMENT_MASK_SET(mask, API_DrawingType, useOwnOrigoAsAnchor);
            ACAPI_ELEMENT_MASK_SET(mask, API_DrawingType, isCutWithFrame);
            err = ACAPI_Element_Change(&element, &mask);
            if (err != NoError) report_error("AlignOneDrawingsByPoints", "ACAPI_Element_Change", err, drawings[i]);
        }
        // The first error is kept while the loop goes on, so later drawings still get their
        // failures reported. Returning it makes the command fail as a whole.
        if (result == NoError) result = err;
    }
    return result;
}

// The first pass computes every position from the drawings' own databases, back in the start view
// after each; the moves follow in one undo step on the layout. NoError when no move step was
// asked for; moveRan tells whether the host ran it.
GSErrCode AlignSelection(const GS::Array<API_Guid>& selected, const API_Coord& clicked, DocView& view, bool& moveRan)
{
    // NoError together with an unset moveRan tells the caller that there is nothing to refresh or
    // report.
    if (DocView_RememberStart(view, "AlignDrawingsByPoints") != NoError) return NoError;
    const GS::Array<API_Guid> drawings = GetSortedDrawings(selected);
    if (drawings.IsEmpty()) return NoError;
    // Starts at the click and is advanced by the drawings as they are processed, while the click
    // itself stays fixed for drawings that have a fixing mark.
    API_Coord insertion = clicked;
    GS::Array<API_Guid> moved;
    GS::Array<API_Coord> positions;
    for (const API_Guid& drawing : drawings) {
        API_Coord position = insertion;
        const GSErrCode err =
            AlignOneDrawingsByPoints(drawing, view.startDatabase, view.startWindow, clicked, insertion, position);
        if (err != NoError) {
            report_error("AlignDrawingsByPoints", "AlignOneDrawingsByPoints", err, drawing);
            // A drawing that cannot be placed is left where it is and the others are still
            // aligned.
            continue;
        }
        moved.Push(drawing);
        positions.Push(position);
    }
    // The drawings to be moved lie on the layout, so the start view must be back before the
    // command begins; if it cannot be restored, no move is attempted.
    if (!DocView_Restore(view, "AlignOneDrawingsByPoints") || moved.IsEmpty()) return NoError;
    return ACAPI_CallUndoableCommand("Move drawing", [&]() -> GSErrCode {
        // Set inside the command, this separates a failure of the moves from a command that was
        // never run.
        moveRan = true;
        return MoveDrawings(moved, positions);
    });
}

}  // namespace

void AlignDrawingsByPoints()
{
    const GS::Array<API_Guid> selected = GetSelectedGuids(true, true);
    if (selected.IsEmpty()) return;
    API_Coord clicked;
    if (!PickPoint("Click point", clicked)) return;
    DocView view = DocView_Begin();
    bool moveRan = false;
    GSErrCode moveResult = NoError;
    DocView_RunThen([&] { moveResult = AlignSelection(selected, clicked, view, moveRan); },
                    [&] { DocView_Leave(view, "AlignOneDrawingsByPoints"); });
    // Ends quietly when no move was asked for. A refused command has an error without moveRan and
    // goes on to the report below.
    if (!moveRan && moveResult == NoError) return;
    ACAPI_View_Zoom(nullptr);
    // The moves report their own failures; a step the host refused never came to them.
    if (!moveRan) report_error("AlignOneDrawingsByPoints", "ACAPI_Element_Change", moveResult, APINULLGuid);
}

GS::Array<API_Guid> GetSortedDrawings(const GS::Array<API_Guid>& selected)
{
    // The map does the sorting: its key is the view's name followed by its id, compared by
    // NaturalCompare.
    std::map<std::string, API_Guid, NaturalLess> ordered;
    for (const API_Guid& guid : selected) {
        API_DrawingLinkInfo link;
        // Elements without a readable drawing link are dropped silently, so a mixed selection is
        // accepted.
        if (ACAPI_Database_GetDrawingLink(guid, &link) != NoError) continue;
        ACAPI_Database_DisposeDrawingLink(&link);
        if (link.linkTypeID != 1 || link.linkFlags != 0) continue;
        ordered[ViewText(link.viewPointName) + ViewText(link.viewPointId)] = guid;
    }
    GS::Array<API_Guid> drawings;
    for (const auto& entry : ordered) drawings.Push(entry.second);
    return drawings;
}

// Reads the marks of one drawing and returns the position for its origin, leaving the move to the
// caller. Insertion is both input and output: only a drawing with ordinary marks alone advances
// it. One without enough marks returns an error and leaves it unchanged, so it takes no room in
// the row.
GSErrCode AlignOneDrawingsByPoints(const API_Guid& drawing, const API_DatabaseInfo& startDatabase,
                                   const API_WindowInfo& startWindow, const API_Coord& fixed, API_Coord& insertion,
                                   API_Coord& position)
{
    API_Element element;
    element.header.guid = drawing;
    if (const GSErrCode err = ACAPI_Element_Get(&element); err != NoError) {
        report_error("AlignOneDrawingsByPoints", "ACAPI_Element_Get", err, drawing);
        return err;
    }
    if (element.header.type.typeID != API_DrawingID) return APIERR_GENERAL;
    API_DatabaseInfo own;
    own.typeID = APIWind_DrawingID;
    // The linked element selects which drawing's database is opened. Once the switch below
    // succeeds, every way out has to switch back to the start database, or the next steps would
    // work inside this drawing.
    own.linkedElement = drawing;
    if (const GSErrCode err = ACAPI_Database_ChangeCurrentDatabase(&own); err != NoError) {
        report_error("AlignOneDrawingsByPoints", "APIDb_ChangeCurrentDatabaseID", err, drawing);
        return err;
    }
    GS::Array<API_Guid> hotspots;
    if (const GSErrCode err = ACAPI_Element_GetElemList(API_HotspotID, &hotspots); err != NoError) {
        report_error("AlignOneDrawingsByPoints", "ACAPI_Element_GetElemList", err, drawing);
        RestoreStartDatabaseAndWindow(startDatabase, startWindow);
        return err;
    }
    if (hotspots.IsEmpty()) {
        RestoreStartDatabaseAndWindow(startDatabase, startWindow);
        return APIERR_GENERAL;
    }
    bool hasFixing = false;
    GS::Array<double> marks;
    for (const API_Guid& guid : hotspots) {
        // One fixing mark settles how the drawing is placed, so the scan can stop early. Without
        // one, all hotspots are visited, and the leftmost and rightmost marks are found wherever
        // they stand in the list.
        if (hasFixing && marks.GetSize() >= 2) break;
        API_Element hotspot;
        hotspot.header.guid = guid;
        if (ACAPI_Element_Get(&hotspot) != NoError || hotspot.header.layer != MarkLayer) continue;
        if (hotspot.hotspot.pen == FixingMarkPen) {
            hasFixing = true;
            marks.Push(hotspot.hotspot.pos.x);
        } else if (hotspot.hotspot.pen == OrdinaryMarkPen) {
            marks.Push(hotspot.hotspot.pos.x);
        }
    }
    // Ordinary marks are needed in pairs, as they give a start and a width; a single fixing mark
    // is enough. Past this check the marks array is not empty, which the minimum and maximum below
    // rely on.
    if (marks.GetSize() < 2 && !hasFixing) {
        RestoreStartDatabaseAndWindow(startDatabase, startWindow);
        return APIERR_GENERAL;
    }
    const double minX = *std::min_element(marks.begin(), marks.end());
    const double maxX = *std::max_element(marks.begin(), marks.end());
    const double ratio = element.drawing.ratio;
    if (hasFixing) {
        // A drawing with a fixing mark is tied to the clicked point and takes no part in the row,
        // so insertion is not advanced.
        position = {fixed.x - ratio * minX, fixed.y};
    } else {
        // Mark coordinates are scaled by the drawing's ratio on the layout. With insertion x 10,
        // ratio 2 and marks at 2 and 5, the origin goes to 10 - 4 = 6, which puts the left mark at
        // 10; insertion then moves by 2 * 3 to 16, where the right mark lies.
        position = {insertion.x - ratio * minX, insertion.y};
        insertion.x += ratio * std::fabs(maxX - minX);
    }
    // The host call takes a non-const pointer, so it gets a copy and the remembered start database
    // stays unchanged for the next drawing.
    API_DatabaseInfo database = startDatabase;
    if (const GSErrCode err = ACAPI_Database_ChangeCurrentDatabase(&database); err != NoError) {
        report_error("AlignOneDrawingsByPoints", "APIDb_ChangeCurrentDatabaseID", err, APINULLGuid);
        return err;
    }
    if (const GSErrCode err = ACAPI_Window_ChangeWindow(&startWindow); err != NoError) {
        report_error("AlignOneDrawingsByPoints", "APIDo_ChangeWindowID", err, APINULLGuid);
        return err;
    }
    return NoError;
}

// Used on the error paths: failures are reported but not returned, so the caller's original error
// survives. The window is switched even if the database switch failed.
void RestoreStartDatabaseAndWindow(const API_DatabaseInfo& startDatabase, const API_WindowInfo& startWindow)
{
    API_DatabaseInfo database = startDatabase;
    if (const GSErrCode err = ACAPI_Database_ChangeCurrentDatabase(&database); err != NoError)
        report_error("RestoreStartDatabaseAndWindow", "APIDb_ChangeCurrentDatabaseID", err, APINULLGuid);
    if (const GSErrCode err = ACAPI_Window_ChangeWindow(&startWindow); err != NoError)
        report_error("RestoreStartDatabaseAndWindow", "APIDo_ChangeWindowID", err, APINULLGuid);
}
