// Faces read from the host's 3D model and faces computed from slabs, columns and beams.
#include <cmath>
#include <limits>
#include <string>

#include "API/Component3D.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "ElementGeometry.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "Host3DModel.hpp"
#include "HostCalls.hpp"
#include "HostGeometry.hpp"
#include "roombook/collect/RoomSurfaces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;
using Host::Model::Body3D;
using Host::Model::Face3D;

// The tolerance is absolute and applies to each coordinate separately.
void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what = "", double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Positive on the side the normal points to. A face at z = 2 with normal (0, 0, 1) has offset -2,
// so a point at z = 3 gives 3 - 2 = 1. The result is a true distance only while the normal has
// length 1.
double SignedDistance(const RoomSurface& face, const Vec3& p) { return Vec3_Dot(face.normal, p) + face.offset; }

// Every vertex lies on the face's plane and the normal is a unit vector.
void ExpectPlanar(const RoomSurface& face)
{
    // The length is checked as well because a normal of length zero with offset zero would make
    // every point appear to lie on the plane.
    EXPECT_NEAR(Vec3_Length(face.normal), 1.0, 1e-12);
    for (const RoomSurfaceContour& contour : face.contours)
        for (const RoomSurfaceVertex& vertex : contour.vertices) EXPECT_NEAR(SignedDistance(face, vertex.world), 0, 1e-9);
}

// Keeps the order of the faces, so comparing the result checks the order as well as the ids.
GS::Array<Int32> IdsOf(const GS::Array<RoomSurface>& faces)
{
    GS::Array<Int32> ids;
    for (const RoomSurface& face : faces) ids.Push(face.id);
    return ids;
}

// Drops the error numbers, for tests that compare the whole sequence of codes at once.
GS::Array<GS::UniString> CodesOf(const GS::Array<RoomSurfaceReadError>& errors)
{
    GS::Array<GS::UniString> codes;
    for (const RoomSurfaceReadError& e : errors) codes.Push(e.code);
    return codes;
}

class RoomSurfacesTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("room_surfaces.json");
    }

    // Replaces the model of the element and reads it back through the host, so a test can call it
    // repeatedly with changed bodies. The header is fetched from the host because the element type
    // affects which faces are kept: walls lose their slivers.
    static RoomSurfaceSnapshot Snapshot(const char* id, const GS::Array<Body3D>& bodies)
    {
        EXPECT_EQ(Host::Set3DModel(Id(id), bodies), NoError);
        API_Elem_Head head;
        head.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_GetHeader(&head), NoError);
        return RoomSurfaceSnapshot_Read(head);
    }

    // Returned by value, so a test can damage its box without changing the next one.
    static Body3D Box() { return Host::MakeBoxBody({0, 0, 0}, {2, 1, 3}); }
};

// ---- the 3D model ----

TEST_F(RoomSurfacesTest, BoxBodyGivesSixOutwardFacesReadingEachComponentOnce)
{
    const RoomSurfaceSnapshot snapshot = Snapshot("W-1", {Box()});
    // Status 1 is a read without errors, 2 means that there was nothing to show, and 3 that at
    // least one error was recorded, even if some faces were read.
    EXPECT_EQ(snapshot.status, 1);
    EXPECT_TRUE(snapshot.readErrors.IsEmpty());
    ASSERT_EQ(snapshot.bodies.GetSize(), 1u);
    const RoomSurfaceBody& body = snapshot.bodies[0];
    // Bodies from the model are numbered from 1; the analytic slab body further down has index 0.
    EXPECT_GE(body.bodyIndex, 1);
    ASSERT_EQ(body.faces.GetSize(), 6u);
    const Vec3 centre{1, 0.5, 1.5};
    for (UIndex i = 0; i < 6; ++i) {
        const RoomSurface& face = body.faces[i];
        EXPECT_EQ(face.analytic, 0);
        EXPECT_EQ(face.id, 0);
        EXPECT_EQ(face.bodyIndex, body.bodyIndex);
        EXPECT_EQ(face.polygonIndex, static_cast<Int32>(i + 1));
        ASSERT_EQ(face.contours.GetSize(), 1u);
        EXPECT_EQ(face.contours[0].vertices.GetSize(), 4u);
        EXPECT_FALSE(face.contours[0].hole);
        ExpectPlanar(face);
        // The nearest faces, y = 0 and y = 1, lie 0.5 from the centre, so an outward normal gives
        // at most -0.5 there. A normal pointing inward would give a positive distance.
        EXPECT_LT(SignedDistance(face, centre), -0.4) << i;
    }
    ExpectNear(body.faces[0].normal, {0, 0, -1});
    ExpectNear(body.faces[1].normal, {0, 0, 1});
    // Shared edges and vertices are asked for once.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_GetComponent/vert"), 8);
    // The six faces name 6 * 4 = 24 edges, but each edge belongs to two faces, so 12 reads are
    // enough when results are kept.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_GetComponent/edge"), 12);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_GetComponent/pgon"), 6);
}

TEST_F(RoomSurfacesTest, HoleReversedNormalAndTransformation)
{
    Face3D framed;
    // The outer contour runs counterclockwise and the hole clockwise when seen against the normal.
    framed.contours = {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}};
    framed.normal = {0, 0, 1};
    framed.material = 7;
    Body3D body = Host::Body3DFromFaces({framed});
    // Moved up by 2 and turned a quarter about z.
    body.tranmat.tmx[0] = 0;
    // The matrix is stored as three rows of four, with the shift last in each row. The first row
    // becomes x' = -y, the second y' = x and the third z' = z + 2.
    body.tranmat.tmx[1] = -1;
    body.tranmat.tmx[4] = 1;
    body.tranmat.tmx[5] = 0;
    body.tranmat.tmx[11] = 2;
    RoomSurfaceSnapshot snapshot = Snapshot("W-1", {body});
    ASSERT_EQ(snapshot.status, 1);
    const RoomSurface& face = snapshot.bodies[0].faces[0];
    ASSERT_EQ(face.contours.GetSize(), 2u);
    EXPECT_FALSE(face.contours[0].hole);
    EXPECT_TRUE(face.contours[1].hole);
    EXPECT_EQ(face.polygonAttribute, 7);
    ExpectNear(face.contours[0].vertices[1].local, {4, 0, 0});
    // The local point (4, 0, 0) goes to x' = 0, y' = 4 and z' = 0 + 2.
    ExpectNear(face.contours[0].vertices[1].world, {0, 4, 2});
    ExpectNear(face.normal, {0, 0, 1});
    EXPECT_NEAR(face.offset, -2, 1e-12);

    // The normal is an index whose sign gives the direction: a negative value uses the same stored
    // vector reversed. The offset has to change sign with it, from -2 to 2.
    body.polygons[0].normal = -body.polygons[0].normal;
    snapshot = Snapshot("W-1", {body});
    ASSERT_EQ(snapshot.status, 1);
    ExpectNear(snapshot.bodies[0].faces[0].localNormal, {0, 0, -1});
    ExpectNear(snapshot.bodies[0].faces[0].normal, {0, 0, -1});
    EXPECT_NEAR(snapshot.bodies[0].faces[0].offset, 2, 1e-12);

    // A skewed transformation keeps normals perpendicular to the transformed face.
    Body3D box = Box();
    box.tranmat.tmx[1] = 0.5;  // x' = x + 0.5 y
    snapshot = Snapshot("W-1", {box});
    ASSERT_EQ(snapshot.status, 1);
    // Sending a normal through the matrix like a point would fail here. The face y = 0 stays in
    // its plane, but its normal (0, -1, 0) would become (-0.5, -1, 0), which is no longer
    // perpendicular to it.
    for (const RoomSurface& f : snapshot.bodies[0].faces) ExpectPlanar(f);
}

TEST_F(RoomSurfacesTest, BrokenBodiesRecordTheirReadErrors)
{
    // The lambdas capture nothing, so each converts to the plain function pointer stored here.
    struct Case {
        const char* name;
        void (*breakIt)(Body3D&);
        const char* code;
        GSErrCode errorCode;
    };
    // Indices inside a body count from 1, and a negative sign means reversed. The smallest int has
    // no positive counterpart, so it must be refused before its sign is removed. A 0 among the
    // polygon edges ends a contour: placed third, it leaves a contour of two edges, too few to
    // enclose an area.
    const Case cases[] = {
        {"normal index the smallest int", [](Body3D& b) { b.polygons[0].normal = std::numeric_limits<Int32>::min(); },
         "normal", APIERR_BADINDEX},
        {"normal index past the normals", [](Body3D& b) { b.polygons[0].normal = 99; }, "normal", APIERR_BADINDEX},
        {"no polygon edges", [](Body3D& b) { b.polygons[0].firstEdge = 0; }, "pedgRange", APIERR_BADINDEX},
        {"first edge after the last", [](Body3D& b) { b.polygons[0].firstEdge = b.polygons[0].lastEdge + 1; },
         "pedgRange", APIERR_BADINDEX},
        {"edge reference the smallest int",
         [](Body3D& b) { b.polygonEdges[0] = std::numeric_limits<Int32>::min(); }, "edge", APIERR_BADINDEX},
        {"edge past the edges", [](Body3D& b) { b.polygonEdges[0] = 99; }, "edge", APIERR_BADINDEX},
        {"chain walked the wrong way", [](Body3D& b) { b.polygonEdges[1] = -b.polygonEdges[1]; }, "edgeContinuity",
         APIERR_BADINDEX},
        {"end vertex past the vertices", [](Body3D& b) { b.edges[b.polygonEdges[0] - 1].vert2 = 99; },
         "edgeContinuity", APIERR_BADINDEX},
        {"contour not closed", [](Body3D& b) { b.polygons[0].lastEdge -= 1; }, "contourClosure", APIERR_BADPARS},
        {"contour of two edges", [](Body3D& b) { b.polygonEdges[2] = 0; }, "contourClosure", APIERR_BADPARS},
    };
    for (const Case& c : cases) {
        // Each case damages a new box, so the faults do not add up.
        Body3D body = Box();
        c.breakIt(body);
        const RoomSurfaceSnapshot snapshot = Snapshot("W-1", {body});
        EXPECT_EQ(snapshot.status, 3) << c.name;
        ASSERT_FALSE(snapshot.readErrors.IsEmpty()) << c.name;
        // Only the first error is fixed. Neighbouring polygons that share the damaged edge can add
        // more.
        EXPECT_EQ(snapshot.readErrors[0].code, GS::UniString(c.code)) << c.name;
        EXPECT_EQ(snapshot.readErrors[0].errorCode, static_cast<Int32>(c.errorCode)) << c.name;
        // Only the broken polygon is dropped (an edge or vertex shared with it may drop more).
        ASSERT_EQ(snapshot.bodies.GetSize(), 1u) << c.name;
        EXPECT_LT(snapshot.bodies[0].faces.GetSize(), 6u) << c.name;
        EXPECT_GE(snapshot.bodies[0].faces.GetSize(), 3u) << c.name;
    }
}

TEST_F(RoomSurfacesTest, SingularTransformationAndFailedReads)
{
    Body3D flat = Box();
    // A matrix of zeros has no inverse, so no face can get a normal. Each of the six faces reports
    // this itself, which gives the six errors below.
    for (double& v : flat.tranmat.tmx) v = 0.0;
    RoomSurfaceSnapshot snapshot = Snapshot("W-1", {flat});
    EXPECT_EQ(snapshot.status, 3);
    ASSERT_EQ(snapshot.bodies.GetSize(), 1u);  // kept even without a face
    EXPECT_TRUE(snapshot.bodies[0].faces.IsEmpty());
    ASSERT_EQ(snapshot.readErrors.GetSize(), 6u);
    for (const RoomSurfaceReadError& e : snapshot.readErrors) {
        EXPECT_EQ(e.code, "transform");
        EXPECT_EQ(e.errorCode, static_cast<Int32>(APIERR_BADPARS));
    }

    // A body with nothing to show is left out silently; another body's error is recorded.
    Body3D hidden = Box();
    hidden.error = APIERR_NO3DBODY;
    snapshot = Snapshot("W-1", {hidden});
    EXPECT_EQ(snapshot.status, 2);
    EXPECT_TRUE(snapshot.bodies.IsEmpty());
    EXPECT_TRUE(snapshot.readErrors.IsEmpty());
    Body3D failing = Box();
    failing.error = APIERR_GENERAL;
    // The three outcomes side by side: the first body is skipped, the second adds the error that
    // sets status 3, and the third is still read in full.
    snapshot = Snapshot("W-1", {hidden, failing, Box()});
    EXPECT_EQ(snapshot.status, 3);
    EXPECT_EQ(CodesOf(snapshot.readErrors), GS::Array<GS::UniString>({"body"}));
    EXPECT_EQ(snapshot.readErrors[0].errorCode, static_cast<Int32>(APIERR_GENERAL));
    ASSERT_EQ(snapshot.bodies.GetSize(), 1u);
    EXPECT_EQ(snapshot.bodies[0].faces.GetSize(), 6u);

    // No bodies at all.
    snapshot = Snapshot("W-1", {});
    EXPECT_EQ(snapshot.status, 2);

    // The first two polygon reads succeed and the other four fail, which gives two faces and four
    // errors. A failed polygon does not stop the loop.
    Host::FailHostCall("ACAPI_ModelAccess_GetComponent/pgon", APIERR_GENERAL, 2);
    snapshot = Snapshot("W-1", {Box()});
    EXPECT_EQ(snapshot.status, 3);
    EXPECT_EQ(CodesOf(snapshot.readErrors), GS::Array<GS::UniString>({"polygon", "polygon", "polygon", "polygon"}));
    EXPECT_EQ(snapshot.readErrors[0].errorCode, static_cast<Int32>(APIERR_GENERAL));
    EXPECT_EQ(snapshot.bodies[0].faces.GetSize(), 2u);

    // This call comes before any body is read, so its failure leaves one error and no bodies.
    Host::FailHostCall("ACAPI_ModelAccess_Get3DInfo", APIERR_GENERAL);
    snapshot = Snapshot("W-1", {Box()});
    EXPECT_EQ(snapshot.status, 3);
    EXPECT_EQ(CodesOf(snapshot.readErrors), GS::Array<GS::UniString>({"get3DInfo"}));
    EXPECT_TRUE(snapshot.bodies.IsEmpty());
}

TEST_F(RoomSurfacesTest, ComponentCacheKeepsFailuresAndChecksTheRange)
{
    const API_Guid wall = Id("W-1");
    ASSERT_EQ(Host::Set3DModel(wall, {Box()}), NoError);
    API_Elem_Head head;
    head.guid = wall;
    API_ElemInfo3D info;
    ASSERT_EQ(ACAPI_ModelAccess_Get3DInfo(head, &info), NoError);
    Component3DCache cache;
    // The cache serves a single body, and component indices mean nothing without it, so the body
    // index is set before the first request.
    cache.bodyIndex = info.fbody;
    GS::Array<RoomSurfaceReadError> errors;
    API_Component3D component;
    // Valid indices run from 1 to the given count of 8. Both 0 and 9 are refused without a call to
    // the host, and each refusal adds an error.
    EXPECT_FALSE(Component3DCache_Get(cache, API_VertID, 0, 8, component, errors, "vertex"));
    EXPECT_FALSE(Component3DCache_Get(cache, API_VertID, 9, 8, component, errors, "vertex"));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_GetComponent/vert"), 0);
    ASSERT_TRUE(Component3DCache_Get(cache, API_VertID, 2, 8, component, errors, "vertex"));
    EXPECT_EQ(component.header.index, 2);
    // From here on the host refuses vertex reads, so a request that succeeds must have been
    // answered from the cache.
    Host::FailHostCall("ACAPI_ModelAccess_GetComponent/vert", APIERR_GENERAL);
    // A read made is kept; a failed one is not asked again either.
    EXPECT_TRUE(Component3DCache_Get(cache, API_VertID, 2, 8, component, errors, "vertex"));
    EXPECT_FALSE(Component3DCache_Get(cache, API_VertID, 1, 8, component, errors, "vertex"));
    EXPECT_FALSE(Component3DCache_Get(cache, API_VertID, 1, 8, component, errors, "vertex"));
    // One read for vertex 2 and one for vertex 1; the repeated requests cost nothing.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_GetComponent/vert"), 2);
    // One error each for the indices 0 and 9, and two for vertex 1: a kept failure is reported
    // again on each request, with the code it had the first time.
    ASSERT_EQ(errors.GetSize(), 4u);
    EXPECT_EQ(errors[0].errorCode, static_cast<Int32>(APIERR_BADINDEX));
    EXPECT_EQ(errors[3].code, "vertex");
    EXPECT_EQ(errors[3].errorCode, static_cast<Int32>(APIERR_GENERAL));
}

TEST_F(RoomSurfacesTest, ThinWallFacesAreSlivers)
{
    // Builds an upright rectangle 1 m wide in the plane y = 0, so only the height differs between
    // the two faces.
    auto vertical = [](double x, double height) {
        Face3D f;
        f.contours = {{{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 0, height}, {x, 0, height}}};
        f.normal = {0, -1, 0};
        return f;
    };
    Face3D strip;  // horizontal, 1 mm wide
    strip.contours = {{{0, 1, 0}, {1, 1, 0}, {1, 1.001, 0}, {0, 1.001, 0}}};
    strip.normal = {0, 0, 1};
    // The 4 mm face is dropped and the 5 mm face is kept. The strip stays although it is only 1 mm
    // wide, because it is horizontal.
    const Body3D body = Host::Body3DFromFaces({vertical(0, 0.004), vertical(2, 0.005), strip});
    const RoomSurfaceSnapshot snapshot = Snapshot("W-1", {body});
    ASSERT_EQ(snapshot.status, 1);
    ASSERT_EQ(snapshot.bodies[0].faces.GetSize(), 2u);
    // The remaining faces keep their numbers from the model; they are not renumbered after the
    // first one is dropped.
    EXPECT_EQ(snapshot.bodies[0].faces[0].polygonIndex, 2);
    EXPECT_EQ(snapshot.bodies[0].faces[1].polygonIndex, 3);

    // Another element keeps the 4 mm face.
    RoomSurface face;
    Component3DCache cache;
    EXPECT_EQ(Snapshot("S-3", {body}).bodies[0].faces.GetSize(), 3u);
    // Faces made by this call are marked analytic, and an analytic face does not count as a sliver
    // however low it is. Clearing the mark below makes the same 4 mm face count as one.
    RoomSurface_FromPlanarPolygon(face, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0.004}, {0, 0, 0.004}}, {0, -1, 0}, 1, -1);
    EXPECT_FALSE(RoomSurface_IsWallSliver(API_WallID, face));  // analytic
    face.analytic = 0;
    EXPECT_TRUE(RoomSurface_IsWallSliver(API_WallID, face));
    // The same face on a slab is kept, so the element type decides as well.
    EXPECT_FALSE(RoomSurface_IsWallSliver(API_SlabID, face));
}

// ---- analytic faces ----

TEST_F(RoomSurfacesTest, PlanarPolygonAndFaceBoxes)
{
    RoomSurface face;
    RoomSurface_FromPlanarPolygon(face, {{0, 2, 0}, {1, 2, 0}, {1, 2, 1}, {0, 2, 0}}, {0, 1, 0}, 4, 9);
    EXPECT_EQ(face.analytic, 1);
    EXPECT_EQ(face.id, 4);
    EXPECT_EQ(face.tag, 9);
    EXPECT_EQ(face.contours[0].vertices.GetSize(), 3u);  // the closing repeat dropped
    // The offset is minus the dot product of the normal and a point of the face: -(1 * 2) = -2.
    EXPECT_DOUBLE_EQ(face.offset, -2);
    ExpectNear(face.localNormal, {0, 1, 0});

    // A wall face 3 long seen in the frame: origin (0, 5, 0), u along x, v up, normal -y.
    const Vec3 origin{0, 5, 0}, u{1, 0, 0}, v{0, 0, 1}, n{0, -1, 0};
    GS::Array<RoomSurface> faces;
    // A face already in the list shows that new ones are appended and that the earlier entry stays
    // at index 0.
    faces.Push(RoomSurface());
    // The counter holds the last id given out. Two new faces take 3 and 4 and leave it at 4.
    Int32 counter = 2;
    // A box is given as lowest u, lowest v, highest u, highest v. The first two have areas 2 and 4
    // and share 1, so their union has 2 + 4 - 1 = 5.
    ASSERT_TRUE(RoomSurfaces_FromFaceBoxes({{0, 0, 2, 1}, {1, 0, 3, 2}, {5, 0, 6, 1}}, origin, u, v, n, counter,
                                           faces, 7));
    ASSERT_EQ(faces.GetSize(), 3u);  // the overlapping boxes are one face
    EXPECT_EQ(counter, 4);
    // The order in which the union returns the two faces is left open, so the sum 3 + 4 is checked
    // instead of each id.
    EXPECT_EQ(faces[1].id + faces[2].id, 7);
    for (UIndex i = 1; i < 3; ++i) {
        EXPECT_EQ(faces[i].tag, 7);
        ExpectPlanar(faces[i]);
        // The normal is (0, -1, 0) and the plane lies at y = 5, so the offset is -(-5) = 5.
        EXPECT_DOUBLE_EQ(faces[i].offset, 5);
    }
    // Areas in the frame (x along u, z along v): the L of 5 and the lone box of 1.
    auto frameArea = [](const RoomSurface& f) {
        // Sums the cross products of neighbouring corners, which gives twice the area. The sign
        // depends on the direction of the contour, hence the absolute value. Only the outer
        // contour is measured; a hole would not be subtracted.
        double twice = 0;
        const auto& vs = f.contours[0].vertices;
        for (UIndex i = 0; i < vs.GetSize(); ++i) {
            const Vec3& a = vs[i].world;
            const Vec3& b = vs[(i + 1) % vs.GetSize()].world;
            twice += a.x * b.z - b.x * a.z;
        }
        return std::fabs(twice) / 2;
    };
    EXPECT_NEAR(frameArea(faces[1]) + frameArea(faces[2]), 6.0, 1e-9);
    EXPECT_NEAR(std::max(frameArea(faces[1]), frameArea(faces[2])), 5.0, 1e-9);

    // A ring of boxes gives a face with a hole.
    faces.Clear();
    counter = 0;
    // The four boxes cover the border of a 3 by 3 square and leave the middle, from 1 to 2 in both
    // directions, open.
    ASSERT_TRUE(RoomSurfaces_FromFaceBoxes({{0, 0, 3, 1}, {0, 2, 3, 3}, {0, 0, 1, 3}, {2, 0, 3, 3}}, origin, u, v, n,
                                           counter, faces, -1));
    ASSERT_EQ(faces.GetSize(), 1u);
    ASSERT_EQ(faces[0].contours.GetSize(), 2u);
    EXPECT_TRUE(faces[0].contours[1].hole);

    // A failing union leaves the list and the counter alone.
    Host::FailNextGeometryOperation(0);
    EXPECT_FALSE(RoomSurfaces_FromFaceBoxes({{0, 0, 1, 1}}, origin, u, v, n, counter, faces, -1));
    EXPECT_EQ(faces.GetSize(), 1u);
    // The ring took id 1, so an unchanged counter is still 1.
    EXPECT_EQ(counter, 1);
    // The failure is a setting of the host, so it is cleared before the test ends.
    Host::ClearGeometryFailure();
}

TEST_F(RoomSurfacesTest, RectangularSlabGivesSidesThenBottomAndTop)
{
    RoomSurfaceSource source;
    // The read has two results: the faces in source and, in slabs, the piece with its outline,
    // levels and drawing data.
    GS::Array<OtdSlab> slabs;
    ASSERT_TRUE(SlabSource_Read(source, Read("S-1"), GetStoryList(), slabs));
    EXPECT_EQ(source.elementGuid, Id("S-1"));
    EXPECT_EQ(source.sourceGuid, Id("S-1"));
    EXPECT_EQ(source.snapshotGuid, Id("S-1"));
    EXPECT_EQ(source.elementType, API_SlabID);
    EXPECT_EQ(source.snapshotStatus, 1);
    EXPECT_EQ(source.preparationMode, 1);
    ASSERT_EQ(source.bodies.GetSize(), 1u);
    EXPECT_EQ(source.bodies[0].bodyIndex, 0);
    const GS::Array<RoomSurface>& faces = source.bodies[0].faces;
    // The bottom and top have the fixed ids 1 and 2 but come last in the list, so a face must be
    // looked up by its id and not by its position.
    EXPECT_EQ(IdsOf(faces), GS::Array<Int32>({3, 4, 5, 6, 1, 2}));
    const Vec3 centre{2, 1.5, 3.1};
    for (const RoomSurface& face : faces) {
        EXPECT_EQ(face.analytic, 1);
        EXPECT_EQ(face.tag, -1);
        ExpectPlanar(face);
        // The slab is 4 by 3 and 0.2 thick. The sides with odd ids lie 1.5 from the centre and
        // those with even ids 2.0; the bottom and top lie 0.1 away. All are negative because the
        // centre is behind every face.
        EXPECT_NEAR(SignedDistance(face, centre), face.normal.z == 0 ? -(face.id % 2 == 1 ? 1.5 : 2.0) : -0.1, 1e-9)
            << face.id;
    }
    ExpectNear(faces[4].normal, {0, 0, -1});
    EXPECT_DOUBLE_EQ(faces[4].contours[0].vertices[0].world.z, 3.0);
    EXPECT_DOUBLE_EQ(faces[5].contours[0].vertices[0].world.z, 3.2);

    ASSERT_EQ(slabs.GetSize(), 1u);
    const OtdSlab& slab = slabs[0];
    // The level of the piece is its underside, and refLevel is the top: 3.0 + 0.2 = 3.2.
    EXPECT_DOUBLE_EQ(slab.level, 3.0);
    EXPECT_NEAR(slab.thickness, 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(slab.refLevel, 3.2);
    EXPECT_EQ(slab.story, 1);
    EXPECT_EQ(slab.draw.baseType, API_SlabID);
    EXPECT_EQ(slab.draw.favoriteType, API_SlabID);
    EXPECT_EQ(slab.draw.baseGuid, Id("S-1"));
    EXPECT_NEAR(Geometry::GetArea(Geometry::MultiPolygon2D{slab.polygon}), 12.0, 1e-9);
}

TEST_F(RoomSurfacesTest, SlabWithHoleArcsAndRefusals)
{
    RoomSurfaceSource source;
    GS::Array<OtdSlab> slabs;
    ASSERT_TRUE(SlabSource_Read(source, Read("S-2"), GetStoryList(), slabs));
    const GS::Array<RoomSurface>& faces = source.bodies[0].faces;
    // Four outer sides, four sides of the hole, then the bottom at index 8 and the top at index 9.
    ASSERT_EQ(faces.GetSize(), 10u);
    const RoomSurface& bottom = faces[8];
    EXPECT_EQ(bottom.id, 1);
    ASSERT_EQ(bottom.contours.GetSize(), 2u);
    EXPECT_TRUE(bottom.contours[1].hole);
    EXPECT_DOUBLE_EQ(bottom.contours[0].vertices[0].world.z, 0.1);
    EXPECT_DOUBLE_EQ(faces[9].contours[0].vertices[0].world.z, 0.4);
    // The hole's sides face into the hole.
    const Vec3 holeCentre{3, 2, 0.25};
    // The distance is positive because the middle of the hole is outside the slab's material, 1 m
    // in front of each of its sides.
    for (UIndex i = 4; i < 8; ++i) EXPECT_NEAR(SignedDistance(faces[i], holeCentre), 1.0, 1e-9) << i;

    // Arcs are divided into flat sides.
    slabs.Clear();
    ASSERT_TRUE(SlabSource_Read(source, Read("S-4"), GetStoryList(), slabs));
    // Straight edges alone would give far fewer faces; the extra ones are the flat pieces of the
    // arcs.
    EXPECT_GT(source.bodies[0].faces.GetSize(), 10u);
    for (const RoomSurface& face : source.bodies[0].faces) ExpectPlanar(face);
    EXPECT_FALSE(slabs[0].polygon.contours[0].arcs.IsEmpty());  // the piece keeps the outline

    // No thickness, an unreadable outline, a non-finite level: no body, no piece.
    struct Case {
        const char* name;
        const char* id;
        const char* failingCall;
        double level;
    };
    const Case cases[] = {
        {"no thickness", "S-3", nullptr, 0.0},
        {"memo refused", "S-1", "ACAPI_Element_GetMemo", 0.0},
        {"level not finite", "S-1", nullptr, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        if (c.failingCall != nullptr) Host::FailHostCall(c.failingCall, APIERR_GENERAL);
        API_Element slab = Read(c.id);
        slab.slab.level += c.level;
        slabs.Clear();
        EXPECT_FALSE(SlabSource_Read(source, slab, GetStoryList(), slabs)) << c.name;
        // The source is reused and still holds the body of an earlier read. A refused slab must
        // replace the guid and type and also clear the status and the bodies.
        EXPECT_EQ(source.elementGuid, Id(c.id)) << c.name;
        EXPECT_EQ(source.elementType, API_SlabID) << c.name;
        EXPECT_EQ(source.snapshotStatus, 0) << c.name;
        EXPECT_TRUE(source.bodies.IsEmpty()) << c.name;
        EXPECT_TRUE(slabs.IsEmpty()) << c.name;
    }
    Geometry::Polygon2D empty;
    EXPECT_FALSE(SlabSource_FromPolygon(Read("S-1"), 0.0, empty, slabs, source));
}

TEST_F(RoomSurfacesTest, ColumnBoxFromItsSection)
{
    RoomSurfaceSource source;
    ASSERT_TRUE(ColumnSource_AnalyticBox(Read("C-1"), Read("CS-1"), 0.0, source));
    EXPECT_EQ(source.elementGuid, Id("C-1"));
    EXPECT_EQ(source.elementType, API_ColumnID);
    EXPECT_EQ(source.sourceGuid, Id("CS-1"));
    EXPECT_EQ(source.snapshotGuid, Id("CS-1"));
    EXPECT_EQ(source.snapshotStatus, 1);
    EXPECT_EQ(source.preparationMode, 1);
    const GS::Array<RoomSurface>& faces = source.bodies[0].faces;
    EXPECT_EQ(IdsOf(faces), GS::Array<Int32>({1, 2, 3, 4, 5, 6}));
    // Vertices 0 and 2 are opposite corners of the side, so together they fix its full width and
    // height, here from 0.1 to 2.9.
    ExpectNear(faces[0].contours[0].vertices[0].world, {1.8, 0.85, 0.1});
    ExpectNear(faces[0].contours[0].vertices[2].world, {2.2, 0.85, 2.9});
    ExpectNear(faces[0].normal, {0, -1, 0});
    ExpectNear(faces[1].normal, {1, 0, 0});
    ExpectNear(faces[4].normal, {0, 0, -1});
    ExpectNear(faces[5].contours[0].vertices[2].world, {2.2, 1.15, 2.9});
    const Vec3 centre{2, 1, 1.5};
    for (const RoomSurface& face : faces) {
        ExpectPlanar(face);
        EXPECT_LT(SignedDistance(face, centre), 0) << face.id;
    }

    // Anchor 0 with veneer, turned by both angles (together a quarter), on a story at 3.
    ASSERT_TRUE(ColumnSource_AnalyticBox(Read("C-2"), Read("CS-2"), 3.0, source));
    const GS::Array<RoomSurface>& turned = source.bodies[0].faces;
    // Section x -0.05..0.45, y -0.25..0.05, turned a quarter about (1, 1).
    ExpectNear(turned[0].contours[0].vertices[0].world, {1.25, 0.95, 3.0}, "", 1e-12);
    // A quarter turn takes (x, y) to (-y, x). The corner (0.45, -0.25) becomes (0.25, 0.45), and
    // adding the column's position (1, 1) gives (1.25, 1.45).
    ExpectNear(turned[0].contours[0].vertices[1].world, {1.25, 1.45, 3.0}, "", 1e-12);
    ExpectNear(turned[0].normal, {1, 0, 0}, "", 1e-12);
    // The height of 3 is added to the story level of 3.
    EXPECT_DOUBLE_EQ(turned[5].contours[0].vertices[0].world.z, 6.0);

    struct Case {
        const char* name;
        const char* column;
        const char* segment;
    };
    const Case refused[] = {
        {"slanted", "C-3", "CS-3"},
        {"round section", "C-4", "CS-4"},
        {"another column's segment", "C-1", "CS-2"},
        {"a segment as the column", "CS-1", "CS-1"},
    };
    for (const Case& c : refused) {
        // A new source for each case, so an empty list shows that the refused call added nothing.
        RoomSurfaceSource untouched;
        EXPECT_FALSE(ColumnSource_AnalyticBox(Read(c.column), Read(c.segment), 0.0, untouched)) << c.name;
        EXPECT_TRUE(untouched.bodies.IsEmpty()) << c.name;
    }
    API_Element column = Read("C-1");
    API_Element segment = Read("CS-1");
    column.column.height = 1e-7;
    EXPECT_FALSE(ColumnSource_AnalyticBox(column, segment, 0.0, source));
    // The column is read again to restore its height, so the anchor is the only value that can
    // cause the refusal. The segment is changed last for the same reason.
    column = Read("C-1");
    column.column.coreAnchor = 9;
    EXPECT_FALSE(ColumnSource_AnalyticBox(column, segment, 0.0, source));
    segment.columnSegment.venThick = -0.01;
    EXPECT_FALSE(ColumnSource_AnalyticBox(Read("C-1"), segment, 0.0, source));
}

TEST_F(RoomSurfacesTest, BeamBoxAlongItsAxis)
{
    // Reads the element and its memo from the host for each beam, since the segment that supplies
    // the section is found in the memo.
    auto boxOf = [](const char* id, double storyLevel, RoomSurfaceSource& source) {
        API_ElementMemo memo;
        EXPECT_EQ(ACAPI_Element_GetMemo(Id(id), &memo), NoError);
        return BeamSource_AnalyticBox(Read(id), memo, storyLevel, source);
    };
    RoomSurfaceSource source;
    ASSERT_TRUE(boxOf("B-1", 1.0, source));
    EXPECT_EQ(source.elementGuid, Id("B-1"));
    EXPECT_EQ(source.elementType, API_BeamID);
    EXPECT_EQ(source.sourceGuid, Id("BS-1"));
    EXPECT_EQ(source.snapshotGuid, Id("BS-1"));
    EXPECT_EQ(source.snapshotStatus, 1);
    EXPECT_EQ(source.preparationMode, 1);
    const GS::Array<RoomSurface>& faces = source.bodies[0].faces;
    EXPECT_EQ(IdsOf(faces), GS::Array<Int32>({1, 2, 3, 4, 5, 6}));
    // Anchor 4 centres the section 0.2 wide and 0.5 deep on the axis at 1 + 3.
    ExpectNear(faces[0].normal, {0, 0, -1});
    // The axis lies at 4 and half the depth is 0.25, so the underside is at 3.75 and the top at
    // 4.25.
    EXPECT_DOUBLE_EQ(faces[0].contours[0].vertices[0].world.z, 3.75);
    EXPECT_DOUBLE_EQ(faces[2].contours[0].vertices[0].world.z, 4.25);
    ExpectNear(faces[1].normal, {0, -1, 0});
    EXPECT_DOUBLE_EQ(faces[1].contours[0].vertices[0].world.y, -0.1);
    // Faces 4 and 5 are the ends of the beam. Their normals point along the axis, the start
    // backwards and the end forwards.
    ExpectNear(faces[4].normal, {-1, 0, 0});
    ExpectNear(faces[5].normal, {1, 0, 0});
    EXPECT_DOUBLE_EQ(faces[5].contours[0].vertices[0].world.x, 4.0);

    // Anchor 1 puts the axis at the middle of the section's upper edge; along +y the section's
    // x runs to +x, and the profile angle turns the section about the axis.
    ASSERT_TRUE(boxOf("B-2", 0.0, source));
    // Before the turn the centre lies 0.2 below the axis, half the depth of 0.4. Turning by 0.3
    // about the axis moves it sideways by 0.2 * sin(0.3) and leaves it 0.2 * cos(0.3) below.
    const Vec3 centre{1.0 + 0.2 * std::sin(0.3), 2.0, 0.5 - 0.2 * std::cos(0.3)};
    // Indexed by face id minus 1: underside, side, top, side and the two ends. Since the ends lie
    // 1.0 from the centre, the beam is 2 long.
    const double halfSizes[6] = {0.2, 0.15, 0.2, 0.15, 1.0, 1.0};
    for (const RoomSurface& face : source.bodies[0].faces) {
        ExpectPlanar(face);
        EXPECT_NEAR(SignedDistance(face, centre), -halfSizes[face.id - 1], 1e-12) << face.id;
    }
    // This side faced -y when the beam ran along +x. With the axis along +y it faces +x, and the
    // profile angle then tilts it upwards.
    ExpectNear(source.bodies[0].faces[1].normal, {std::cos(0.3), 0, std::sin(0.3)}, "", 1e-12);

    const char* refused[] = {"B-3", "B-4", "B-5", "B-6", "B-7", "B-8", "B-9"};
    for (const char* id : refused) {
        RoomSurfaceSource untouched;
        // Refused beams must leave the source without a body, so the caller can fall back on
        // another way of getting the faces.
        EXPECT_FALSE(boxOf(id, 0.0, untouched)) << id;
        EXPECT_TRUE(untouched.bodies.IsEmpty()) << id;
    }
}

}  // namespace
