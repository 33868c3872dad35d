// The zone-memo partition of one zone: a regular polygon of N edges, one wall face standing on
// each edge and a floor face under the whole zone, as the finishing run partitions every zone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "Helpers.hpp"
#include "roombook/collect/SurfacePieces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using Roombook::Vec3;

API_Guid NumberedGuid(int n)
{
    char text[64];
    std::snprintf(text, sizeof(text), "00000000-0000-4000-8000-%012d", n);
    return APIGuidFromString(text);
}

Roombook::RoomSurfaceSource Source(int n, Int32 type, const Roombook::RoomSurface& face)
{
    Roombook::RoomSurfaceSource source;
    source.elementGuid = NumberedGuid(n);
    source.elementType = type;
    source.sourceGuid = source.snapshotGuid = source.elementGuid;
    source.snapshotStatus = 1;
    Roombook::RoomSurfaceBody body;
    body.faces.Push(face);
    source.bodies.Push(body);
    return source;
}

Roombook::RoomSurface Face(const Vec3& normal, const GS::Array<Vec3>& points)
{
    Roombook::RoomSurface face;
    face.normal = normal;
    face.offset = -Roombook::Vec3_Dot(normal, points[0]);
    face.polygonIndex = 1;
    Roombook::RoomSurfaceContour contour;
    for (const Vec3& p : points) contour.vertices.Push({p, p});
    face.contours.Push(contour);
    return face;
}

void BM_ZoneMemoPartition(benchmark::State& state)
{
    const int edges = static_cast<int>(state.range(0));
    const double radius = edges;  // edges about 6 m long whatever their number
    Geometry::Polygon2D zone;
    Geometry::Contour2D outline;
    for (int i = 0; i < edges; ++i)
        outline.vertices.Push({radius * std::cos(2 * Pi * i / edges), radius * std::sin(2 * Pi * i / edges)});
    zone.contours.Push(outline);
    GS::Array<Roombook::RoomSurfaceSource> sources;
    for (int i = 0; i < edges; ++i) {
        const Geometry::Point2D& a = outline.vertices[i];
        const Geometry::Point2D& b = outline.vertices[(i + 1) % edges];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // The wall's room-side face looks into the zone: to the left of a->b.
        const Vec3 normal{-(b.y - a.y) / length, (b.x - a.x) / length, 0};
        sources.Push(Source(i + 1, 1, Face(normal, {{a.x, a.y, 0}, {b.x, b.y, 0}, {b.x, b.y, 3}, {a.x, a.y, 3}})));
    }
    const double r = radius * 1.1;
    sources.Push(Source(edges + 1, 8, Face({0, 0, 1}, {{-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}})));
    size_t pieces = 0;
    for (auto _ : state) {
        const Roombook::ZoneMemoPartition partition =
            Roombook::ZoneMemo_Partition(NumberedGuid(999999), zone, 0, 2.7, sources);
        pieces = partition.pieces.GetSize();
        benchmark::DoNotOptimize(partition.pieces.GetSize());
    }
    state.SetItemsProcessed(state.iterations() * edges);
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_ZoneMemoPartition)->Arg(4)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
