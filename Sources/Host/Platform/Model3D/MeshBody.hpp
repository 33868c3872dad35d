#pragma once
// The 3D body of a morph as its memo hands it out: vertices and the edges between them. A wire
// body (a 3D polyline, for one) has edges only; a solid body closes a volume.
#include "GS/Array.hpp"
#include "GS/Types.hpp"

namespace Modeler {

struct VERT {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    bool operator==(const VERT& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct EDGE {
    Int32 vert1 = 0;
    Int32 vert2 = 0;

    bool operator==(const EDGE& o) const { return vert1 == o.vert1 && vert2 == o.vert2; }
};

class MeshBody {
public:
    MeshBody() = default;
    MeshBody(bool solid, const GS::Array<VERT>& vertices, const GS::Array<EDGE>& edges)
        : solid_(solid), vertices_(vertices), edges_(edges) {}

    bool IsWireBody() const { return !solid_; }
    bool IsSolidBody() const { return solid_; }
    UInt32 GetVertexCount() const { return vertices_.GetSize(); }
    UInt32 GetEdgeCount() const { return edges_.GetSize(); }
    const VERT& GetConstVertex(UInt32 index) const { return vertices_[index]; }
    const EDGE& GetConstEdge(UInt32 index) const { return edges_[index]; }

private:
    bool solid_ = false;
    GS::Array<VERT> vertices_;
    GS::Array<EDGE> edges_;
};

}  // namespace Modeler
