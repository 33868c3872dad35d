/*
 * Keeps a grid of square cells over the plan, each listing the elements of one type whose bounding
 * box touches it. ElementsNear first calls CatchUp, which rebuilds the grid or re-places just the
 * elements the table has marked as touched, and then reads the one cell that holds the point.
 * Elements too large or without a finite box go to a per-type list that is read for every point.
 * Boxes are generous, so the answer may hold elements that miss the point but should not lack one
 * that holds it.
 */
#include "CoordinateIndex.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "WallFootprint.hpp"

namespace HostImpl {

namespace {

using Host::Model::Element;
using Table = Host::Model::RecordTable<API_Guid, Element>;

// Metres; a room's walls and floor fall in a handful of cells.
constexpr double CellSize = 2.0;
// An element over more cells than this is looked at for every point instead.
constexpr Int64 MaxCells = 256;
// Reaches beyond the tests' own tolerances, so rounding never hides an element.
constexpr double Slack = 0.05;

// Starts inside out, with the minima at plus infinity and the maxima at minus infinity, so the
// first finite point sets all four sides and a box that got no point counts as empty.
struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    bool odd = false;  // a coordinate that is not a number: no box can hold what it may reach

    void Add(const API_Coord& c, double reach)
    {
        // std::min and std::max keep the old bound when the new value is NaN, so the bad
        // coordinate would leave no trace in the box without this flag.
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) odd = true;
        minX = std::min(minX, c.x - reach);
        minY = std::min(minY, c.y - reach);
        maxX = std::max(maxX, c.x + reach);
        maxY = std::max(maxY, c.y + reach);
    }
    bool Empty() const { return !odd && !(minX <= maxX && minY <= maxY); }
    bool Finite() const
    {
        return !odd && std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
    }
};

void AddPolygon(const Element& e, double reach, Box& box)
{
    for (const Host::Model::PolygonContour& contour : e.polygon)
        for (const API_Coord& c : contour.points) box.Add(c, reach);
}

// How far a wall's faces stand from its reference line, at most.
double WallReach(const Element& wall, double tolerance)
{
    // One face stands at the offset, the other at the offset less the thickness, taken at both
    // ends as a wall may taper. With offset 0.1, thickness 0.3 and 0.5 at the end, the distances
    // are 0.1, 0.2 and 0.4; a tolerance of 0.01 and the slack make the reach 0.46.
    const double first = WallOffsetOf(wall);
    const double start = wall.construction.thickness;
    const double end = wall.wall.thicknessAtEnd.value_or(start);
    return std::max({std::fabs(first), std::fabs(first - start), std::fabs(first - end)}) + tolerance + Slack;
}

// Where a search may find the element; empty when it never can.
Box FootprintBox(const Element& e, double wallTolerance)
{
    Box box;
    if (e.type != API_WallID) {
        AddPolygon(e, Slack, box);
        for (const API_Coord& c : e.position) box.Add(c, Slack);
        return box;
    }
    if (e.wall.geometry == 2) {
        AddPolygon(e, wallTolerance + Slack, box);
        return box;
    }
    // Without exactly two end points the box stays empty, so Place leaves the wall out and no
    // search returns it.
    if (e.position.GetSize() != 2) return box;
    const API_Coord& s = e.position[0];
    const API_Coord& t = e.position[1];
    const double reach = WallReach(e, wallTolerance);
    const double angle = e.wall.arcAngle;
    const double chord = std::hypot(t.x - s.x, t.y - s.y);
    // These walls are boxed by their ends alone. The tests also keep the divisions below from
    // meeting a zero sine or tangent, and a chord that is NaN lands here too, where Add marks the
    // box as odd.
    if (angle == 0.0 || !(chord > 0.0) || std::fabs(std::sin(angle / 2.0)) < 1e-12) {
        box.Add(s, reach);
        box.Add(t, reach);
        return box;
    }
    // The whole circle the arc lies on.
    const double half = angle / 2.0;
    // The centre lies on the chord's perpendicular through its middle. For ends (0,0) and (2,0)
    // and an angle of 90 degrees, the tangent of the half is 1, the factor 0.5 and the centre
    // (1,1); the radius is 2 / (2 * 0.7071), about 1.414, the distance to either end.
    const double toCentre = 1.0 / (2.0 * std::tan(half));
    const API_Coord centre{(s.x + t.x) / 2.0 - (t.y - s.y) * toCentre, (s.y + t.y) / 2.0 + (t.x - s.x) * toCentre};
    box.Add(centre, chord / (2.0 * std::fabs(std::sin(half))) + reach);
    return box;
}

// Far-off cells fold into the outermost ones: still every box holding a point holds its cell.
Int64 CellOf(double v)
{
    // Clamping comes before the cast because converting a double beyond the Int64 range is
    // undefined. Rounding down rather than towards zero keeps the cells even around the origin:
    // 3.0 falls in cell 1 and -0.5 in cell -1, not 0. Callers pass finite values.
    constexpr double Limit = 1e15;
    return static_cast<Int64>(std::floor(std::clamp(v / CellSize, -Limit, Limit)));
}

struct CellKey {
    API_ElemTypeID type;
    Int64 x;
    Int64 y;
    bool operator==(const CellKey& o) const { return type == o.type && x == o.x && y == o.y; }
};

struct CellHash {
    size_t operator()(const CellKey& k) const
    {
        return std::hash<Int64>()(k.x * 73856093 ^ k.y * 19349663) ^ static_cast<size_t>(k.type);
    }
};

// Where the index put an element.
struct Placed {
    API_ElemTypeID type = API_ZombieElemID;
    bool everywhere = false;  // in the type's list of elements looked at for every point
    // The last cell before the first means an empty range, so the loops over cells do nothing for
    // an element that is not in the grid.
    Int64 x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

// The element table holds a pointer to touched and notes changes there between searches. The
// tolerance is part of the walls' boxes, so the index is valid for that one value. What placed
// records is the sole way back to an element's cells once it has moved or gone.
struct Index {
    Table::Touched touched;
    double tolerance = 0.0;
    std::unordered_map<CellKey, std::vector<API_Guid>, CellHash> cells;
    std::unordered_map<API_ElemTypeID, std::vector<API_Guid>> everywhere;
    std::unordered_map<API_Guid, Placed> placed;
};

Index& TheIndex()
{
    static Index index;
    return index;
}

// Fills the gap with the last entry instead of shifting the rest, which loses the order;
// ElementsNear sorts its result for that reason.
void Erase(std::vector<API_Guid>& list, const API_Guid& guid)
{
    const auto it = std::find(list.begin(), list.end(), guid);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

// Works from the recorded placement and not from the element, which may already be deleted or
// stand elsewhere. An element that was not placed is ignored.
void Remove(Index& index, const API_Guid& guid)
{
    const auto found = index.placed.find(guid);
    if (found == index.placed.end()) return;
    const Placed& p = found->second;
    if (p.everywhere) Erase(index.everywhere[p.type], guid);
    for (Int64 x = p.x0; x <= p.x1; ++x)
        for (Int64 y = p.y0; y <= p.y1; ++y) {
            const auto cell = index.cells.find({p.type, x, y});
            if (cell == index.cells.end()) continue;
            Erase(cell->second, guid);
            if (cell->second.empty()) index.cells.erase(cell);
        }
    // This comes last because p refers into the record that is erased here.
    index.placed.erase(found);
}

// The element must not be in the index yet: a second call would list its guid twice, and emplace
// would keep the old record.
void Place(Index& index, const Element& e)
{
    const Box box = FootprintBox(e, index.tolerance);
    if (box.Empty()) return;
    Placed p;
    p.type = e.type;
    if (!box.Finite()) {
        p.everywhere = true;
    } else {
        p.x0 = CellOf(box.minX);
        p.y0 = CellOf(box.minY);
        p.x1 = CellOf(box.maxX);
        p.y1 = CellOf(box.maxY);
        // Counted in doubles, since the product of two very wide ranges could overflow Int64. 16
        // by 16 cells make 256 and stay in the grid; 17 by 16 make 272 and go to the list.
        const double cells = (static_cast<double>(p.x1 - p.x0) + 1.0) * (static_cast<double>(p.y1 - p.y0) + 1.0);
        if (cells > static_cast<double>(MaxCells)) {
            p.everywhere = true;
            // Empties the range, so that neither the loop below nor Remove visits the cells.
            p.x1 = p.x0 - 1;
        }
    }
    if (p.everywhere) index.everywhere[p.type].push_back(e.guid);
    for (Int64 x = p.x0; x <= p.x1; ++x)
        for (Int64 y = p.y0; y <= p.y1; ++y) index.cells[{p.type, x, y}].push_back(e.guid);
    index.placed.emplace(e.guid, p);
}

void CatchUp(Index& index, Host::Model::Project& project, double tolerance)
{
    // A table that does not report to this index, or another tolerance, makes the stored boxes
    // useless, so a full rebuild is forced.
    if (project.elements.GetTouched() != &index.touched || index.tolerance != tolerance) {
        project.elements.SetTouched(&index.touched);
        index.touched.all = true;
        index.tolerance = tolerance;
    }
    if (index.touched.all) {
        index.cells.clear();
        index.everywhere.clear();
        index.placed.clear();
        for (const auto& entry : project.elements) Place(index, entry.value);
        index.touched.all = false;
        index.touched.keys.clear();
        return;
    }
    // Taking the element out before placing it again covers a change, an addition and a deletion
    // alike: a new one has no record to remove, and a deleted one is not found and stays out.
    for (const API_Guid& guid : index.touched.keys) {
        Remove(index, guid);
        if (const Element* e = Host::Model::FindElement(std::as_const(project), guid)) Place(index, *e);
    }
    index.touched.keys.clear();
}

}  // namespace

std::vector<const Element*> ElementsNear(Host::Model::Project& project, API_ElemTypeID type, const API_Coord& point,
                                         double wallTolerance)
{
    Index& index = TheIndex();
    CatchUp(index, project, wallTolerance);
    std::vector<std::pair<UInt64, const Element*>> found;
    const auto take = [&](const std::vector<API_Guid>& guids) {
        for (const API_Guid& guid : guids) {
            const Element* e = Host::Model::FindElement(std::as_const(project), guid);
            if (e != nullptr && e->type == type) found.emplace_back(project.elements.OrderOf(guid), e);
        }
    };
    // A point that is not finite has no cell, and CellOf could not convert NaN; such a search sees
    // just the list below.
    if (std::isfinite(point.x) && std::isfinite(point.y)) {
        const auto cell = index.cells.find({type, CellOf(point.x), CellOf(point.y)});
        if (cell != index.cells.end()) take(cell->second);
    }
    const auto everywhere = index.everywhere.find(type);
    if (everywhere != index.everywhere.end()) take(everywhere->second);
    // Restores the element table's order, which the cells do not keep. No duplicates arise,
    // because an element is either in the grid, once per cell, or in the list.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Element*> elements;
    elements.reserve(found.size());
    for (const auto& f : found) elements.push_back(f.second);
    return elements;
}

}  // namespace HostImpl
