// Floors on meshes: which meshes lie under which zones, face planes, and one floor region
// resolved into the pieces of the highest mesh face or slab piece.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "FloorFaces.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "HostCalls.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "roombook/collect/MeshFloorDomains.hpp"
#include "roombook/records/FinishGeometry.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;
using FloorFaces::Rect;

// ---- discovery ----

using SourceTable = GS::HashTable<API_Guid, GS::Array<MeshFloorSource>>;

// Fixture for the discovery tests. It loads one project and keeps the zones and class items as
// members holding only ids and plain polygons, so a test that resets and reloads the project can
// go on using them.
class MeshDiscoveryTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("mesh_discovery.json");
        // The tables go straight to MeshFloor_Discover, which reads the zone outlines from here.
        // The two 4 by 3 rectangles share the edge x = 4, so a mesh reaching across that edge with
        // some area belongs to both.
        classItems.Add(APIGuidFromString("F1000000-0000-4000-8000-000000000001"), true);
        zones.Add(Id("Z-A"), Rect(0, 0, 4, 3));
        zones.Add(Id("Z-B"), Rect(4, 0, 8, 3));
        // Cleared last, so that a report read by a test holds only what discovery wrote and
        // nothing from loading.
        Host::ClearReport();
    }

    // Collects the mesh ids filed under one zone in the order of the table, so comparing the
    // result also checks that order. A zone without an entry gives an empty list, the same as an
    // entry with no meshes.
    static GS::Array<API_Guid> Meshes(const SourceTable& table, const API_Guid& zone)
    {
        GS::Array<API_Guid> meshes;
        if (const GS::Array<MeshFloorSource>* list = table.GetPtr(zone))
            for (const MeshFloorSource& source : *list) meshes.Push(source.elementGuid);
        return meshes;
    }

    GS::HashTable<API_Guid, bool> classItems;
    GS::HashTable<API_Guid, Geometry::Polygon2D> zones;
};

TEST_F(MeshDiscoveryTest, FilesEachShownUnfinishedMeshUnderEveryZoneItOverlaps)
{
    SourceTable sources;
    sources.Add(Id("M-FAR"), {});  // a stale table is replaced whole
    ReadCache cache;
    // One run fills both the table and the cache. The checks below look at what is filed, at the
    // state a new source starts in, and at how much was read from the host.
    ASSERT_TRUE(MeshFloor_Discover(sources, classItems, zones, &cache));
    EXPECT_EQ(Host::GetReportText(), "");

    // M-EDGE only touches Z-A along y = 3; M-FIN is a finishing element, M-HIDDEN hidden.
    EXPECT_EQ(sources.GetSize(), 2u);
    // The order counts here: the codeOne check further down takes index 1 of this zone to be M-A.
    EXPECT_EQ(Meshes(sources, Id("Z-A")), (GS::Array<API_Guid>{Id("M-BOTH"), Id("M-A")}));
    EXPECT_EQ(Meshes(sources, Id("Z-B")), (GS::Array<API_Guid>{Id("M-BOTH")}));

    // A discovered source is not yet ready for resolving: it has a null snapshot id and no bodies.
    // MeshFloor_ResolveDomains refuses a null snapshot id, so the snapshot must be filled in
    // between the two calls.
    const MeshFloorSource& s = sources.Get(Id("Z-B"))[0];
    EXPECT_EQ(s.elementType, 10);
    EXPECT_EQ(s.sourceGuid, Id("M-BOTH"));
    EXPECT_EQ(s.snapshotGuid, APINULLGuid);
    EXPECT_EQ(s.snapshotStatus, 0);
    EXPECT_TRUE(s.bodies.IsEmpty());
    EXPECT_TRUE(s.readErrors.IsEmpty());
    EXPECT_EQ(s.preparationMode, 0);
    EXPECT_FALSE(s.codeOne);  // the host's default structure code is 3
    EXPECT_TRUE(sources.Get(Id("Z-A"))[1].codeOne);

    // Only meshes over a zone are read, once each.
    EXPECT_EQ(cache.elements.GetSize(), 2u);
    EXPECT_TRUE(cache.elements.ContainsKey(Id("M-BOTH")));
    EXPECT_TRUE(cache.elements.ContainsKey(Id("M-A")));
    // M-BOTH lies under two zones, so fetching its memo again for the second zone would raise this
    // count.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetMemo"), 4);
}

TEST_F(MeshDiscoveryTest, StructureCodeOneIsFlaggedAndAnUnknownCodeStops)
{
    struct Case {
        Int16 code;
        bool ok;
        bool codeOne;
    };
    // Codes 1 to 3 are accepted and only 1 sets the flag. 0 and 4 are the nearest values on either
    // side of that range, and they stop the whole discovery instead of just dropping the mesh.
    const Case cases[] = {{1, true, true}, {2, true, false}, {3, true, false}, {0, false, false}, {4, false, false}};
    for (const Case& c : cases) {
        // The code is written straight into the host's model below, so each case starts from a
        // freshly loaded project. The report is cleared again after the load for the same reason
        // as in SetUp.
        Host::ResetProject();
        Load("mesh_discovery.json");
        Host::ClearReport();
        // The project file refuses such codes; a project from elsewhere may still hold one.
        Host::Model::FindElement(Host::GetProject(), Id("M-BOTH"))->construction.meshSkirt = c.code;
        SourceTable sources;
        // The cache is optional: this run passes null and still files the meshes.
        EXPECT_EQ(MeshFloor_Discover(sources, classItems, zones, nullptr), c.ok) << c.code;
        const std::string report = Host::GetReportText();
        if (!c.ok) {
            EXPECT_NE(report.find("!! ERROR !!Mesh discovery: Mesh settings unavailable; stopped before writing"),
                      std::string::npos)
                << report;
            EXPECT_NE(report.find("APIERR_BADPARS"), std::string::npos) << report;
            EXPECT_TRUE(sources.IsEmpty()) << c.code;
            // After a refusal the table is empty, so the lookups of Z-B below would have nothing
            // to find.
            continue;
        }
        EXPECT_EQ(report, "") << c.code;
        ASSERT_TRUE(sources.ContainsKey(Id("Z-B"))) << c.code;
        EXPECT_EQ(sources.Get(Id("Z-B"))[0].codeOne, c.codeOne) << c.code;
    }
}

// Having no zones is a success with an empty result, unlike a failure, which keeps the old
// entries. The call count shows that the element list is not even requested.
TEST_F(MeshDiscoveryTest, NoZonesClearsTheTableWithoutAskingTheHost)
{
    SourceTable sources;
    sources.Add(Id("Z-A"), {});
    ASSERT_TRUE(MeshFloor_Discover(sources, classItems, {}, nullptr));
    EXPECT_TRUE(sources.IsEmpty());
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetElemList"), 0);
}

// Discovery builds its result apart from the caller's table: whichever step fails, the entry put
// in beforehand is still the only one there. Each case breaks one step and names the message that
// step reports.
TEST_F(MeshDiscoveryTest, EachFailureStopsWithItsMessageAndKeepsTheTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        const char* failingCall;
        GSErrCode code;
        bool nanZone;
        std::string line;
    };
    // Three cases make a host call return an error. The overlap case has no failing call and gets
    // a zone with a NaN corner instead, so the fault shows up only in the computed overlap.
    const Case cases[] = {
        {"list", "ACAPI_Element_GetElemList", APIERR_GENERAL, false,
         "Mesh discovery: ACAPI_Element_GetElemList failed before writing"},
        {"memo", "ACAPI_Element_GetMemo", APIERR_BADID, false,
         "Mesh discovery: Incomplete mesh polygon; stopped before writing"},
        {"overlap", nullptr, NoError, true, "Mesh discovery: Non-finite overlap; stopped before writing"},
        {"settings", "ACAPI_Element_Get", APIERR_BADID, false,
         "Mesh discovery: Mesh settings unavailable; stopped before writing"},
    };
    for (const Case& c : cases) {
        Host::ResetProject();  // and the failures set for the case before
        Load("mesh_discovery.json");
        Host::ClearReport();
        if (c.failingCall != nullptr) Host::FailHostCall(c.failingCall, c.code);
        // A copy, so that the NaN zone of one case does not stay in the fixture's table for the
        // next one.
        GS::HashTable<API_Guid, Geometry::Polygon2D> polygons = zones;
        // The id of M-FAR serves only as a key that no zone in the table uses yet.
        if (c.nanZone) polygons.Add(Id("M-FAR"), Rect(0, 0, nan, 1));
        SourceTable sources;
        sources.Add(Id("Z-A"), {});
        ReadCache cache;
        EXPECT_FALSE(MeshFloor_Discover(sources, classItems, polygons, &cache)) << c.name;
        EXPECT_EQ(sources.GetSize(), 1u) << c.name;
        EXPECT_TRUE(sources.ContainsKey(Id("Z-A"))) << c.name;
        const std::string report = Host::GetReportText();
        // Exactly one error line: the failing step reports, and no caller above it adds a second
        // message.
        EXPECT_EQ(TestHost::Occurrences(report, "!! ERROR !!"), 1u) << c.name << ": " << report;
        EXPECT_NE(report.find("!! ERROR !!" + c.line), std::string::npos) << c.name << ": " << report;
    }
}

TEST_F(MeshDiscoveryTest, MeshWithoutPolygonIsIncomplete)
{
    // The mesh is given without any outline. Discovery treats that like a memo that could not be
    // read, with the same message, and does not skip the mesh as one that overlaps nothing.
    LoadText(R"({"format": "quillmark-project", "version": 1, "elements": [{"type": "Mesh", "id": "M-EMPTY"}]})");
    Host::ClearReport();
    SourceTable sources;
    EXPECT_FALSE(MeshFloor_Discover(sources, classItems, zones, nullptr));
    EXPECT_NE(Host::GetReportText().find("Mesh discovery: Incomplete mesh polygon; stopped before writing"),
              std::string::npos)
        << Host::GetReportText();
}

}  // namespace

// ---- resolution ----

namespace {

using namespace FloorFaces;

// The default room region, 4 by 3 at the origin. The areas in the tests below come from it: 12 for
// the whole floor, 6 for one half of it.
const Geometry::MultiPolygon2D Region = {Rect(0, 0, 4, 3)};

// What one resolution returns, kept together so that a test can compare the pieces, the covered
// region and the trace indices that refer to those pieces.
struct Resolved {
    bool ok = false;
    GS::Array<OtdSlab> pieces;
    Geometry::MultiPolygon2D covered;
    FloorDomainTrace trace;
};

// Runs the traced form and then the untraced one on the same input and returns the traced result.
// The two are compared by success and by number of pieces, not by shape. A failed resolution is
// returned as well, so callers check ok before relying on the rest.
Resolved Resolve(const GS::Array<MeshFloorSource>& sources, const GS::Array<OtdSlab>& slabs = {},
                 double level = 0.0, const Geometry::MultiPolygon2D& region = Region)
{
    Resolved r;
    r.covered = {Rect(10, 10, 11, 11)};  // replaced or cleared on success
    r.ok = MeshFloor_ResolveDomainsTraced(region, level, StoryIndex, sources, slabs, r.pieces, r.covered, &r.trace);
    // The untraced form gives the same floor.
    GS::Array<OtdSlab> pieces;
    // The second run starts from the covered region the first one left, while its piece list is
    // new and so can be compared by size.
    Geometry::MultiPolygon2D covered = r.covered;
    const bool ok = MeshFloor_ResolveDomains(region, level, StoryIndex, sources, slabs, pieces, covered);
    EXPECT_EQ(ok, r.ok);
    EXPECT_EQ(pieces.GetSize(), r.pieces.GetSize());
    return r;
}

}  // namespace

TEST(MeshFloorPlane, FaceToPlaneAndPlanPolygon)
{
    OtdSlab plane;
    Geometry::MultiPolygon2D polygons;
    // z = 1 + 0.5 x: the plane keeps the first vertex as its level and reference point.
    ASSERT_TRUE(RoomSurface_ToFloorPlane(Up(0, 0, 2, 1, 1.0, 2.0), plane, polygons));
    // The height goes from 1 at x = 0 to 2 at x = 2, which is a slope of 1 / 2 = 0.5 along x and
    // none along y.
    EXPECT_NEAR(plane.slopeX, 0.5, 1e-12);
    EXPECT_NEAR(plane.slopeY, 0.0, 1e-12);
    EXPECT_EQ(plane.level, 1.0);
    EXPECT_EQ(plane.refLevel, 1.0);
    EXPECT_EQ(plane.x0, 0.0);
    ASSERT_EQ(polygons.GetSize(), 1u);
    EXPECT_NEAR(Area(polygons), 2.0, 1e-9);

    // A hole is taken off; a downward face converts as well.
    RoomSurface holed = Down(0, 0, 4, 4, -1.0, 1);
    // The hole is the outline of a smaller face in the same plane, marked by its flag alone. The
    // area left is 4 * 4 - 1 * 1 = 15.
    RoomSurfaceContour hole = Down(1, 1, 2, 2, -1.0, 1).contours[0];
    hole.hole = true;
    holed.contours.Push(hole);
    polygons.Clear();
    ASSERT_TRUE(RoomSurface_ToFloorPlane(holed, plane, polygons));
    EXPECT_NEAR(Area(polygons), 15.0, 1e-9);
    EXPECT_EQ(plane.level, -1.0);

    // Collinear points on a proper plane: no area, no polygon, still a plane.
    polygons.Clear();
    RoomSurface line = Up(0, 0, 1, 1, 0, 0);
    // Only the vertices change; the normal and offset still come from the flat face. The plane can
    // therefore be found although the points 0, 1 and 2 on the x axis enclose nothing.
    line.contours[0].vertices = {{{0, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {2, 0, 0}}};
    EXPECT_TRUE(RoomSurface_ToFloorPlane(line, plane, polygons));
    EXPECT_TRUE(polygons.IsEmpty());
}

TEST(MeshFloorPlane, FaceToPlaneRefusals)
{
    // Each case takes a good 2 by 1 face and spoils one thing through a plain function pointer, so
    // the refusal can only come from that change.
    struct Case {
        const char* name;
        void (*spoil)(RoomSurface&);
    };
    // The vertex cases move the face 2e-6 off its plane, just beyond the 1e-6 allowed. The nearly
    // vertical normal keeps unit length, since (1 - 1e-14) + 1e-14 = 1, so it is refused for its
    // tiny z part and not for its length.
    const Case cases[] = {
        {"vertical", [](RoomSurface& f) { f.normal = {1, 0, 0}; f.offset = 0; }},
        {"nearly vertical", [](RoomSurface& f) { f.normal = {std::sqrt(1 - 1e-14), 0, 1e-7}; }},
        {"no contour", [](RoomSurface& f) { f.contours.Clear(); }},
        {"first contour empty", [](RoomSurface& f) { f.contours[0].vertices.Clear(); }},
        {"non-finite normal", [](RoomSurface& f) { f.normal.x = std::numeric_limits<double>::quiet_NaN(); }},
        {"non-finite offset", [](RoomSurface& f) { f.offset = std::numeric_limits<double>::quiet_NaN(); }},
        {"first vertex off the plane", [](RoomSurface& f) { f.offset += 2e-6; }},
        {"vertex off the plane", [](RoomSurface& f) { f.contours[0].vertices[2].world.z += 2e-6; }},
        {"vertex not finite",
         [](RoomSurface& f) { f.contours[0].vertices[2].world.x = std::numeric_limits<double>::quiet_NaN(); }},
        {"two vertices", [](RoomSurface& f) { f.contours[0].vertices.SetSize(2); }},
        {"hole larger than the outline",
         [](RoomSurface& f) {
             // The hole measures 4 * 4 = 16 against an outline of 2 * 1 = 2, so the remaining area
             // would be negative.
             RoomSurfaceContour hole = Up(-1, -1, 3, 3, 0, 0).contours[0];
             hole.hole = true;
             f.contours.Push(hole);
         }},
    };
    for (const Case& c : cases) {
        RoomSurface face = Up(0, 0, 2, 1, 0.0, 0.0);
        c.spoil(face);
        // Level 7 marks the plane as untouched: a refused conversion must leave the caller's plane
        // as it was.
        OtdSlab plane = Plane(7.0);
        Geometry::MultiPolygon2D polygons;
        EXPECT_FALSE(RoomSurface_ToFloorPlane(face, plane, polygons)) << c.name;
        EXPECT_EQ(plane.level, 7.0) << c.name;
    }
    // Within 1e-6 of the plane is on it.
    RoomSurface close = Up(0, 0, 2, 1, 0.0, 0.0);
    close.contours[0].vertices[2].world.z += 0.9e-6;
    OtdSlab plane;
    Geometry::MultiPolygon2D polygons;
    EXPECT_TRUE(RoomSurface_ToFloorPlane(close, plane, polygons));
}

TEST(MeshFloorPlane, CoincidesOverAndWhereNotAbove)
{
    const Geometry::MultiPolygon2D square = {Rect(0, 0, 2, 2)};
    // The same plane from another reference point coincides; a slope or a height apart does not.
    EXPECT_TRUE(OtdSlab_CoincidesOver(Plane(0.0, 0.5), Plane(0.5, 0.5, 0, 1, 0), square));
    // Slopes are compared by the height difference they cause over the region, not only at the
    // reference point: 1e-5 over 2 metres gives 2e-5 at the far edge, well beyond 1e-6.
    EXPECT_FALSE(OtdSlab_CoincidesOver(Plane(0.0, 0.5), Plane(0.0, 0.5 + 1e-5), square));
    EXPECT_FALSE(OtdSlab_CoincidesOver(Plane(0.0), Plane(2e-6), square));
    EXPECT_TRUE(OtdSlab_CoincidesOver(Plane(0.0), Plane(0.9e-6), square));
    Geometry::Polygon2D arc = Rect(0, 0, 2, 2);
    // An outline with an arc is refused even for two identical planes.
    arc.contours[0].arcs.Push({0, 0.5});
    EXPECT_FALSE(OtdSlab_CoincidesOver(Plane(0.0), Plane(0.0), {arc}));

    struct Case {
        const char* name;
        OtdSlab a;
        OtdSlab b;
        double area;  // negative: refused
    };
    // The areas are parts of the 2 by 2 square. With a = -0.5 + 0.5x against 0, a is not above for
    // x up to 1, so 1 * 2 = 2. With b = -1.5 + y against 0, that holds from y = 1.5 on, so 0.5 * 2
    // = 1. Touching along x = 0 alone leaves no area, while equal planes keep all of it.
    const Case cases[] = {
        {"below", Plane(-1.0), Plane(0.0), 4.0},
        {"equal", Plane(0.0), Plane(0.0), 4.0},
        {"above", Plane(1.0), Plane(0.0), 0.0},
        {"touching from above", Plane(0.0, 0.5), Plane(0.0), 0.0},
        {"crossing at x = 1", Plane(-0.5, 0.5), Plane(0.0), 2.0},
        {"crossing at y = 1.5, b sloped", Plane(0.0), Plane(-1.5, 0, 1.0), 1.0},
        {"not finite", Plane(std::numeric_limits<double>::infinity()), Plane(0.0), -1.0},
    };
    for (const Case& c : cases) {
        Geometry::MultiPolygon2D result = {Rect(10, 10, 11, 11)};  // appended to
        const bool ok = Polygons_WhereNotAbove(square, c.a, c.b, result);
        // A negative area stands for a refusal. The result then still holds just the unit square
        // it started with, which is why the next check adds at least 0 to 1.
        EXPECT_EQ(ok, c.area >= 0.0) << c.name;
        EXPECT_NEAR(Area(result), 1.0 + std::max(c.area, 0.0), 1e-9) << c.name;
    }
    Geometry::MultiPolygon2D result;
    // A curved outline and a polygon without contours are errors here and not merely empty
    // results.
    EXPECT_FALSE(Polygons_WhereNotAbove({arc}, Plane(0.0), Plane(1.0), result));
    EXPECT_FALSE(Polygons_WhereNotAbove({Geometry::Polygon2D()}, Plane(0.0), Plane(1.0), result));
}

// Candidates are ordered by slope in x, then slope in y, then height at the origin. Planes that
// are the same but described from different reference points thus end up next to each other.
TEST(MeshFloorPlane, CandidateOrder)
{
    const auto candidate = [](double level, double sx, double sy, double x0) {
        MeshFloorDomain d;
        d.piece = Plane(level, sx, sy, x0);
        return d;
    };
    // The smaller x slope decides alone, although this candidate has the larger y slope and the
    // higher level.
    EXPECT_TRUE(MeshFloorDomain_Less(candidate(5, -1, 9, 0), candidate(0, 0, 0, 0)));
    EXPECT_TRUE(MeshFloorDomain_Less(candidate(5, 0, -1, 0), candidate(0, 0, 0, 0)));
    // Equal slopes: by the height at the origin, not at the reference point.
    EXPECT_TRUE(MeshFloorDomain_Less(candidate(1.0, 0.5, 0, 4), candidate(0.0, 0.5, 0, 0)));
    // The first candidate has height 0 at the origin and the second 1 - 4 * 0.5 = -1, so comparing
    // the levels 0 and 1 would give the wrong answer.
    EXPECT_FALSE(MeshFloorDomain_Less(candidate(0.0, 0.5, 0, 0), candidate(1.0, 0.5, 0, 4)));
    // Equal candidates are not less than each other, which a sort needs from its comparison.
    EXPECT_FALSE(MeshFloorDomain_Less(candidate(0, 0, 0, 0), candidate(0, 0, 0, 0)));
    EXPECT_DOUBLE_EQ(MeshFloorDomain_ZAt(candidate(1.0, 0.5, 0.25, 4), 2, 4), 1.0 + (2 - 4) * 0.5 + 4 * 0.25);
}

TEST(MeshFloorResolve, NoSourcesGivesNothingAndClearsTheCoveredRegion)
{
    // The slab piece lies inside the region and still yields nothing: slabs only compete with
    // meshes and make no floor of their own here.
    const Resolved r = Resolve({}, {SlabPiece(Rect(0, 0, 1, 1), 0.0)});
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.pieces.IsEmpty());
    EXPECT_TRUE(r.covered.IsEmpty());
    EXPECT_TRUE(r.trace.meshSupports.IsEmpty());
}

TEST(MeshFloorResolve, FacesReachTheFloorFromHalfAMetreBelowUpToTheLevel)
{
    struct Case {
        const char* name;
        double z0, z1;  // at x = 0 and x = 4
        double area;    // of the floor
        double supportArea;
    };
    // A face counts when its highest point is no more than 0.5 below the level, and then with all
    // its lower parts, as in the last case. What rises above the level is cut off: from -0.5 to
    // 0.5 the face meets level 0 at x = 2, leaving 2 * 3 = 6.
    const Case cases[] = {
        {"more than 0.5 below", -0.6, -0.6, 0.0, 0.0},
        {"exactly 0.5 below", -0.5, -0.5, 12.0, 12.0},
        {"at the level", 0.0, 0.0, 12.0, 12.0},
        {"above the level", 0.01, 0.01, 0.0, 0.0},
        {"rising through the level at x = 2", -0.5, 0.5, 6.0, 6.0},
        {"rising, highest point 0.5 below", -0.9, -0.5, 12.0, 12.0},
    };
    for (const Case& c : cases) {
        const Resolved r = Resolve({Mesh(MeshA, {Up(0, 0, 4, 3, c.z0, c.z1, 7)})});
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_NEAR(Area(r.covered), c.area, 1e-9) << c.name;
        if (c.area == 0.0) {
            EXPECT_TRUE(r.pieces.IsEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(r.pieces.GetSize(), 1u) << c.name;
        const OtdSlab& piece = r.pieces[0];
        EXPECT_NEAR(Area(piece.polygon), c.area, 1e-9) << c.name;
        EXPECT_EQ(piece.draw.baseGuid, MeshA) << c.name;
        EXPECT_EQ(piece.draw.baseType, 10) << c.name;
        EXPECT_EQ(piece.draw.favoriteType, 9) << c.name;
        EXPECT_EQ(piece.draw.typeOtd, TypeOtd_Floor) << c.name;
        EXPECT_EQ(piece.story, StoryIndex) << c.name;
        EXPECT_TRUE(piece.flag) << c.name;
        // The point is halfway along x, so its height is the mean of both ends. The cut at the
        // level shortens the polygon but leaves the plane as it was.
        EXPECT_NEAR(OtdSlab_ZAt(piece, {2, 1}), (c.z0 + c.z1) / 2, 1e-9) << c.name;

        ASSERT_EQ(r.trace.meshSupports.GetSize(), 1u) << c.name;
        const MeshFloorFiniteSupport& s = r.trace.meshSupports[0];
        EXPECT_EQ(s.meshGuid, MeshA);
        EXPECT_EQ(s.sourceGuid, MeshA);
        EXPECT_EQ(s.sourceType, 10);
        EXPECT_EQ(s.bodyIndex, 1);
        EXPECT_EQ(s.polygonIndex, 7);
        EXPECT_EQ(s.plane.draw.baseType, 10);
        // The trace keeps the uncut face, 12 in every case, beside the part that can carry the
        // floor.
        EXPECT_NEAR(Area(s.facePolygon), 12.0, 1e-9) << c.name;
        EXPECT_NEAR(Area(s.supportPolygon), c.supportArea, 1e-9) << c.name;
        ASSERT_EQ(r.trace.meshWinners.GetSize(), 1u) << c.name;
        // Both indices are positions: supportIndex in the trace's meshSupports, pieceIndex in the
        // output pieces.
        EXPECT_EQ(r.trace.meshWinners[0].supportIndex, 0);
        EXPECT_EQ(r.trace.meshWinners[0].pieceIndex, 0);
        EXPECT_NEAR(Area(r.trace.meshWinners[0].polygon), c.area, 1e-9) << c.name;
    }
}

TEST(MeshFloorResolve, CodeOneMeshesCarryOnlyOverTheirUnderside)
{
    // The top reaches the region; the body's bottom lies under its left half only.
    const RoomSurface top = Up(0, 0, 4, 3, 0.0, 0.0, 1);
    // With the code-one flag set, the part of the top that carries is limited to the area over the
    // downward face: 2 * 3 = 6 of the 12.
    Resolved r = Resolve({Mesh(MeshA, {top, Down(0, 0, 2, 3, -1.0, 2)}, true)});
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.pieces.GetSize(), 1u);
    EXPECT_NEAR(Area(r.pieces[0].polygon), 6.0, 1e-9);
    EXPECT_NEAR(Area(r.trace.meshSupports[0].supportPolygon), 6.0, 1e-9);

    // A bottom above the level carries nothing there.
    r = Resolve({Mesh(MeshA, {top, Down(0, 0, 2, 3, 0.2, 2)}, true)});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.pieces.IsEmpty());

    // Without a downward face it fails, with or without a trace; not so for another code.
    EXPECT_FALSE(Resolve({Mesh(MeshA, {top}, true)}).ok);
    EXPECT_TRUE(Resolve({Mesh(MeshA, {top}, false)}).ok);
    // A face that never reaches the level needs no underside.
    EXPECT_TRUE(Resolve({Mesh(MeshA, {Up(0, 0, 4, 3, -2, -2)}, true)}).ok);
}

TEST(MeshFloorResolve, CoplanarFacesOfOneMeshMergeIntoOneDomain)
{
    // Two triangles of one plane fill the region: one piece, each face's share in it.
    const RoomSurface t1 = Face({{0, 0, -0.1}, {4, 0, -0.1}, {4, 3, -0.1}}, 1);
    const RoomSurface t2 = Face({{0, 0, -0.1}, {4, 3, -0.1}, {0, 3, -0.1}}, 2);
    Resolved r = Resolve({Mesh(MeshA, {t1, t2})});
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.pieces.GetSize(), 1u);
    EXPECT_NEAR(Area(r.pieces[0].polygon), 12.0, 1e-9);
    ASSERT_EQ(r.trace.meshWinners.GetSize(), 2u);
    EXPECT_EQ(r.trace.meshWinners[0].pieceIndex, 0);
    EXPECT_EQ(r.trace.meshWinners[1].pieceIndex, 0);
    EXPECT_NEAR(Area(r.trace.meshWinners[0].polygon) + Area(r.trace.meshWinners[1].polygon), 12.0, 1e-9);

    // Apart, they are still one domain with one piece per polygon of its claim; pieces already in
    // the output shift the shares' piece indices.
    r.pieces.Clear();
    // This piece takes index 0, so the new ones get 1 and 2. Their order is left open, which is
    // why only the sum of the indices is checked.
    r.pieces.Push(SlabPiece(Rect(20, 20, 21, 21), 0.0));
    FloorDomainTrace trace;
    Geometry::MultiPolygon2D covered;
    const GS::Array<MeshFloorSource> apart = {Mesh(MeshA, {Up(0, 0, 1, 3, 0, 0, 1), Up(3, 0, 4, 3, 0, 0, 2)})};
    ASSERT_TRUE(MeshFloor_ResolveDomainsTraced(Region, 0.0, StoryIndex, apart, {}, r.pieces, covered, &trace));
    ASSERT_EQ(r.pieces.GetSize(), 3u);
    EXPECT_NEAR(Area(covered), 6.0, 1e-9);
    ASSERT_EQ(trace.meshWinners.GetSize(), 2u);
    EXPECT_EQ(trace.meshWinners[0].pieceIndex + trace.meshWinners[1].pieceIndex, 1 + 2);

    // A second polygon of the room appends to the same trace.
    Geometry::MultiPolygon2D more;
    // Both faces are recorded again as supports, 2 + 2 = 4, but only the strip from x = 0 to 1
    // meets this region, so there is one more winner. Its indices go on from what is already
    // there: support 2 after two supports, piece 3 after three pieces.
    ASSERT_TRUE(MeshFloor_ResolveDomainsTraced({Rect(0, 0, 1, 1)}, 0.0, StoryIndex, apart, {}, r.pieces, more, &trace));
    EXPECT_EQ(trace.meshSupports.GetSize(), 4u);
    EXPECT_EQ(trace.meshWinners.GetSize(), 3u);
    EXPECT_EQ(trace.meshWinners[2].supportIndex, 2);
    EXPECT_EQ(trace.meshWinners[2].pieceIndex, 3);
}

TEST(MeshFloorResolve, HigherSurfaceWinsEitherWay)
{
    struct Case {
        const char* name;
        double slabLevel;
        double meshArea;
        double slabArea;
    };
    // The mesh lies at -0.2. A slab piece at -0.1 takes its 2 * 1 = 2 from the mesh, and one at
    // -0.3 is hidden completely. The second slab piece lies outside the region and adds nothing,
    // whatever its height.
    const Case cases[] = {
        {"slab above the mesh", -0.1, 10.0, 2.0},
        {"slab below the mesh", -0.3, 12.0, 0.0},
    };
    for (const Case& c : cases) {
        const Resolved r = Resolve({Mesh(MeshA, {Up(0, 0, 4, 3, -0.2, -0.2)})},
                                   {SlabPiece(Rect(1, 1, 3, 2), c.slabLevel), SlabPiece(Rect(6, 0, 7, 1), 0.5)});
        ASSERT_TRUE(r.ok) << c.name;
        double mesh = 0.0;
        double slab = 0.0;
        for (const OtdSlab& piece : r.pieces) {
            (piece.draw.baseType == 10 ? mesh : slab) += Area(piece.polygon);
            EXPECT_EQ(piece.story, StoryIndex) << c.name;
            EXPECT_TRUE(piece.flag) << c.name;
        }
        EXPECT_NEAR(mesh, c.meshArea, 1e-9) << c.name;
        EXPECT_NEAR(slab, c.slabArea, 1e-9) << c.name;
        EXPECT_NEAR(Area(r.covered), 12.0, 1e-9) << c.name;
        // Slab pieces carry no mesh share.
        for (const MeshFloorWinnerContribution& w : r.trace.meshWinners)
            EXPECT_EQ(r.pieces[w.pieceIndex].draw.baseType, 10) << c.name;
    }

    // A sloped face against a flat one: each keeps where it is higher.
    const Resolved r = Resolve({Mesh(MeshA, {Up(0, 0, 4, 3, -0.4, -0.4)}), Mesh(MeshB, {Up(0, 0, 4, 3, -0.5, -0.3)})});
    // The sloped face climbs from -0.5 to -0.3 and passes the flat one at -0.4 where x = 2, so
    // each wins one half of 2 * 3 = 6.
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.pieces.GetSize(), 2u);
    for (const OtdSlab& piece : r.pieces)
        EXPECT_NEAR(Area(piece.polygon), 6.0, 1e-9) << (piece.draw.baseGuid == MeshA ? "A" : "B");
}

TEST(MeshFloorResolve, RefusalsLeaveEverythingAsItWas)
{
    // The mesh covers only x from 0 to 2, while the three faulty slab pieces lie from x = 3 to 4.
    // They never meet it, yet they must still be refused.
    const RoomSurface flat = Up(0, 0, 2, 3, 0.0, 0.0);
    OtdSlab sloped = SlabPiece(Rect(3, 0, 4, 1), 0.0);
    sloped.slopeX = 0.1;
    OtdSlab unowned = SlabPiece(Rect(3, 0, 4, 1), 0.0, APINULLGuid);
    OtdSlab disabled = SlabPiece(Rect(3, 0, 4, 1), 0.0);
    disabled.enabled = false;
    MeshFloorSource unread = Mesh(MeshA, {flat});
    unread.snapshotStatus = 3;
    MeshFloorSource notPrepared = Mesh(MeshA, {flat});
    notPrepared.snapshotGuid = APINULLGuid;
    MeshFloorSource wrongType = Mesh(MeshA, {flat});
    wrongType.elementType = 8;
    RoomSurface badNormal = flat;
    badNormal.normal.z = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* name;
        GS::Array<MeshFloorSource> sources;
        GS::Array<OtdSlab> slabs;
        double level;
        Geometry::MultiPolygon2D region;
    };
    // Two surfaces at the same height over the same area have no highest one, so the resolution
    // fails instead of choosing by order. Here the two meshes share the strip from x = 1 to 2.
    const Case cases[] = {
        // A slab piece that cannot take part fails even where no mesh reaches it.
        {"sloped slab piece", {Mesh(MeshA, {flat})}, {sloped}, 0.0, Region},
        {"slab piece without its slab", {Mesh(MeshA, {flat})}, {unowned}, 0.0, Region},
        {"disabled slab piece", {Mesh(MeshA, {flat})}, {disabled}, 0.0, Region},
        {"coplanar meshes overlapping", {Mesh(MeshA, {flat}), Mesh(MeshB, {Up(1, 0, 4, 3, 0, 0)})}, {}, 0.0, Region},
        {"slab level with the mesh", {Mesh(MeshA, {flat})}, {SlabPiece(Rect(1, 0, 3, 1), 0.0)}, 0.0, Region},
        {"snapshot with read errors", {unread}, {}, 0.0, Region},
        {"snapshot not prepared", {notPrepared}, {}, 0.0, Region},
        {"not a mesh", {wrongType}, {}, 0.0, Region},
        {"normal not finite", {Mesh(MeshA, {badNormal})}, {}, 0.0, Region},
        {"empty region", {Mesh(MeshA, {flat})}, {}, 0.0, {}},
        {"level not finite", {Mesh(MeshA, {flat})}, {}, std::numeric_limits<double>::quiet_NaN(), Region},
    };
    for (const Case& c : cases) {
        // Each output starts with one entry, so both an addition and a clearing by a failed call
        // would show in the sizes.
        GS::Array<OtdSlab> pieces = {SlabPiece(Rect(20, 20, 21, 21), 0.0)};
        Geometry::MultiPolygon2D covered = {Rect(10, 10, 11, 11)};
        FloorDomainTrace trace;
        trace.meshSupports.SetSize(1);
        trace.meshWinners.SetSize(1);
        EXPECT_FALSE(MeshFloor_ResolveDomainsTraced(c.region, c.level, StoryIndex, c.sources, c.slabs, pieces, covered,
                                                    &trace))
            << c.name;
        EXPECT_EQ(pieces.GetSize(), 1u) << c.name;
        EXPECT_EQ(covered.GetSize(), 1u) << c.name;
        EXPECT_EQ(trace.meshSupports.GetSize(), 1u) << c.name;
        EXPECT_EQ(trace.meshWinners.GetSize(), 1u) << c.name;
    }
    // The same slab pieces pass untested when no mesh reaches the region.
    EXPECT_TRUE(Resolve({Mesh(MeshA, {Up(0, 0, 2, 3, -3, -3)})}, {sloped, unowned}).ok);
    // Coplanar meshes that only touch share nothing.
    EXPECT_TRUE(Resolve({Mesh(MeshA, {flat}), Mesh(MeshB, {Up(2, 0, 4, 3, 0, 0)})}).ok);
}

TEST(MeshFloorResolve, UnsharedAreasOfTwoPieceLists)
{
    OtdSlab a = SlabPiece(Rect(0, 0, 2, 1), 0.0);
    OtdSlab same = SlabPiece(Rect(1, 0, 3, 1), 0.0);
    OtdSlab higher = SlabPiece(Rect(1, 0, 3, 1), 0.1);
    OtdSlab other = SlabPiece(Rect(1, 0, 3, 1), 0.0, MeshB);
    struct Case {
        const char* name;
        GS::Array<OtdSlab> b;
        double area;
    };
    // Only what the first list has beyond the second is added. Piece a covers x from 0 to 2 and
    // shares 1 to 2 with a match, which leaves 1. The part of b from 2 to 3 is not added. Without
    // the same source and plane nothing is shared, and all 2 of a remain.
    const Case cases[] = {
        {"same source and plane", {same}, 1.0},
        {"same source, another level", {higher}, 2.0},
        {"another source", {other}, 2.0},
        {"nothing", {}, 2.0},
    };
    for (const Case& c : cases) {
        // The unit square is there beforehand and stays, so the areas are appended and each total
        // is 1 higher.
        Geometry::MultiPolygon2D result = {Rect(10, 10, 11, 11)};
        OtdSlabs_AddUnsharedAreas(result, {a}, c.b);
        EXPECT_NEAR(Area(result), 1.0 + c.area, 1e-9) << c.name;
    }
}
