/*
 * Finds the boxes that meet a query box without comparing it with the whole list.
 * PlanBoxIndex_Build lays a grid over the bounded boxes and stores a sorted entry for each cell a
 * box covers; boxes that do not suit the grid go to a separate list. PlanBoxIndex_Find looks up
 * the query's cells, adds that list and confirms each candidate with PlanBox_Meets. Two bounded
 * boxes that meet share a point, and so a cell, which is why the lookup loses none. The index
 * holds its own copy of the boxes, and its results are positions in the list it was built from.
 */
#include "roombook/records/PlanBoxes.hpp"

#include <algorithm>
#include <cmath>

namespace Roombook {

namespace {

// A box over more cells than this is handed to every query rather than stored in each.
constexpr double MaxCellsPerBox = 64.0;
// Cell coordinates stay well inside 32 bits.
constexpr double MaxCellCoordinate = 1e9;

// Both ends are inclusive, so a box inside a single cell has x0 == x1 and y0 == y1.
struct CellRange {
    Int64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

bool IsFinite(double value) { return std::isfinite(value); }

// False when the box lies too far off the grid's origin for cell coordinates.
bool CellsOf(const PlanBoxIndex& index, const PlanBox& box, CellRange& range)
{
    // With an origin of 10 and a cell of 2, a box from 13 to 16.5 covers the cells 1 to 3.
    const double x0 = std::floor((box.xMin - index.originX) / index.cell);
    const double y0 = std::floor((box.yMin - index.originY) / index.cell);
    const double x1 = std::floor((box.xMax - index.originX) / index.cell);
    const double y1 = std::floor((box.yMax - index.originY) / index.cell);
    // Checked before the casts, because converting a double that does not fit the integer type is
    // undefined.
    for (const double v : {x0, y0, x1, y1})
        if (!IsFinite(v) || std::fabs(v) > MaxCellCoordinate) return false;
    range = {static_cast<Int64>(x0), static_cast<Int64>(y0), static_cast<Int64>(x1), static_cast<Int64>(y1)};
    return true;
}

double CellCount(const CellRange& range)
{
    return (static_cast<double>(range.x1 - range.x0) + 1.0) * (static_cast<double>(range.y1 - range.y0) + 1.0);
}

// x fills the upper half and the low 32 bits of y the lower. The cast to UInt32 keeps the sign
// bits of a negative y out of x's half, and MaxCellCoordinate keeps two cells from sharing a key.
Int64 CellKey(Int64 x, Int64 y) { return static_cast<Int64>((static_cast<UInt64>(x) << 32) ^ static_cast<UInt32>(y)); }

}  // namespace

PlanBox PlanBox_FromBox(const Geometry::Box2DData& box)
{
    PlanBox made{box.xMin, box.yMin, box.xMax, box.yMax, false};
    made.bounded = IsFinite(box.xMin) && IsFinite(box.yMin) && IsFinite(box.xMax) && IsFinite(box.yMax) &&
                   box.xMin <= box.xMax && box.yMin <= box.yMax;
    return made;
}

PlanBox PlanBox_OfPolygon(const Geometry::Polygon2D& polygon)
{
    // The host's box passes over a coordinate that is not finite, so each is looked at here.
    bool hasVertex = false;
    for (const Geometry::Contour2D& contour : polygon.contours) {
        for (const Geometry::Point2D& p : contour.vertices) {
            if (!IsFinite(p.x) || !IsFinite(p.y)) return PlanBox();
            hasVertex = true;
        }
        for (const Geometry::ContourArc& arc : contour.arcs)
            if (!IsFinite(arc.arcAngle)) return PlanBox();
    }
    if (!hasVertex) return PlanBox();
    return PlanBox_FromBox(Geometry::GetBoundBox(polygon));
}

PlanBox PlanBox_OfSegment(double x0, double y0, double x1, double y1)
{
    if (!IsFinite(x0) || !IsFinite(y0) || !IsFinite(x1) || !IsFinite(y1)) return PlanBox();
    return PlanBox_FromBox({std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1)});
}

PlanBox PlanBox_Grown(const PlanBox& box, double margin)
{
    if (!box.bounded || !IsFinite(margin) || margin < 0.0) return PlanBox();
    // Going through PlanBox_FromBox again makes a box whose sides overflow to infinity unbounded.
    return PlanBox_FromBox({box.xMin - margin, box.yMin - margin, box.xMax + margin, box.yMax + margin});
}

bool PlanBox_Meets(const PlanBox& a, const PlanBox& b)
{
    if (!a.bounded || !b.bounded) return true;
    return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

PlanBoxIndex PlanBoxIndex_Build(const std::vector<PlanBox>& boxes)
{
    PlanBoxIndex index;
    index.boxes = boxes;
    double extent = 0.0;
    USize bounded = 0;
    bool first = true;
    for (const PlanBox& box : boxes) {
        if (!box.bounded) continue;
        extent += std::max(box.xMax - box.xMin, box.yMax - box.yMin);
        ++bounded;
        // The lowest corner of the bounded boxes becomes the origin, so their own cell coordinates
        // start at 0; a query may still have negative ones.
        index.originX = first ? box.xMin : std::min(index.originX, box.xMin);
        index.originY = first ? box.yMin : std::min(index.originY, box.yMin);
        first = false;
    }
    // The mean of the longer sides: boxes 2 and 6 long give a cell of 4. If they are all single
    // points the mean is 0, and the cell falls back to 1 to keep the division valid.
    const double mean = bounded > 0 ? extent / static_cast<double>(bounded) : 0.0;
    index.cell = IsFinite(mean) && mean > 0.0 ? mean : 1.0;
    for (UIndex i = 0; i < boxes.size(); ++i) {
        CellRange range;
        // The order matters: range is filled by CellsOf before CellCount reads it. With a cell of
        // 4, a box 40 by 40 from the origin covers 11 by 11 = 121 cells, over the limit of 64.
        if (!boxes[i].bounded || !CellsOf(index, boxes[i], range) || CellCount(range) > MaxCellsPerBox) {
            index.everywhere.push_back(i);
            continue;
        }
        for (Int64 x = range.x0; x <= range.x1; ++x)
            for (Int64 y = range.y0; y <= range.y1; ++y) index.entries.emplace_back(CellKey(x, y), i);
    }
    // PlanBoxIndex_Find searches the entries by halving, which needs this order.
    std::sort(index.entries.begin(), index.entries.end());
    return index;
}

std::vector<UIndex> PlanBoxIndex_Find(const PlanBoxIndex& index, const PlanBox& query)
{
    std::vector<UIndex> found;
    CellRange range;
    // Walking more cells than there are entries would cost more than looking at each box once, so
    // the plain scan takes over; its result is already ascending and free of repeats.
    if (!query.bounded || !CellsOf(index, query, range) ||
        CellCount(range) > static_cast<double>(index.entries.size())) {
        for (UIndex i = 0; i < index.boxes.size(); ++i)
            if (PlanBox_Meets(index.boxes[i], query)) found.push_back(i);
        return found;
    }
    for (const UIndex i : index.everywhere)
        if (PlanBox_Meets(index.boxes[i], query)) found.push_back(i);
    for (Int64 x = range.x0; x <= range.x1; ++x) {
        for (Int64 y = range.y0; y <= range.y1; ++y) {
            const Int64 key = CellKey(x, y);
            // Index 0 is the smallest partner a key can have, so the search lands on the first
            // entry of the cell.
            auto it = std::lower_bound(index.entries.begin(), index.entries.end(), std::make_pair(key, UIndex(0)));
            for (; it != index.entries.end() && it->first == key; ++it)
                if (PlanBox_Meets(index.boxes[it->second], query)) found.push_back(it->second);
        }
    }
    // A box stored in several of the query's cells is found once per cell; sorting brings the
    // repeats together for unique to remove.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace Roombook
