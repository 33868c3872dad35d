// The element data that the host hands out as memos.
#include "ProjectModel.hpp"

namespace Host {
namespace Model {

bool PolygonArc::operator==(const PolygonArc& o) const { return from == o.from && angle == o.angle; }

bool PolygonContour::operator==(const PolygonContour& o) const
{
    return points == o.points && arcs == o.arcs && vertexIds == o.vertexIds && edges == o.edges;
}

}  // namespace Model
}  // namespace Host
