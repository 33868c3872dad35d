#pragma once
// Plan boxes for the passes that weigh every pair of two lists (slabs and zones, meshes and
// zones, walls and rooms, floor edge strips of different rooms): an index of one list's boxes
// hands each element of the other only the boxes it meets, so the pairs that cannot interact
// are never weighed. A box that cannot be measured meets every box: nothing is skipped on a
// coordinate that is not finite or a polygon without vertices.
#include <utility>
#include <vector>

#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"

namespace Roombook {

struct PlanBox {
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    bool bounded = false;  // false: everywhere
};

// Bounded when all four values are finite and the box is not inverted.
PlanBox PlanBox_FromBox(const Geometry::Box2DData& box);
// The box the host measures the polygon by, its arcs included; everywhere for a polygon
// without vertices.
PlanBox PlanBox_OfPolygon(const Geometry::Polygon2D& polygon);
PlanBox PlanBox_OfSegment(double x0, double y0, double x1, double y1);
// Grown on every side; everywhere for a margin that is negative or not finite.
PlanBox PlanBox_Grown(const PlanBox& box, double margin);
// Closed boxes: touching boxes meet.
bool PlanBox_Meets(const PlanBox& a, const PlanBox& b);

// A uniform grid over bounded boxes about one typical box wide; boxes too large for it, and
// unbounded ones, are handed to every query.
struct PlanBoxIndex {
    std::vector<PlanBox> boxes;
    double cell = 1.0;
    double originX = 0.0;
    double originY = 0.0;
    std::vector<std::pair<Int64, UIndex>> entries;  // (cell, box), sorted
    std::vector<UIndex> everywhere;
};

PlanBoxIndex PlanBoxIndex_Build(const std::vector<PlanBox>& boxes);

// The indexes of the boxes that meet `query`, ascending and each once.
std::vector<UIndex> PlanBoxIndex_Find(const PlanBoxIndex& index, const PlanBox& query);

}  // namespace Roombook
