// Walls, windows, slabs, beams and roofs made from records and memos, changed by mask, kept
// through the project file and taken back by a failing undoable command.
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "API/Attributes.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "HostTest.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

// A right angle in radians. The tests compare it with EXPECT_EQ, exactly and without tolerance, so
// it must be the same double the host uses for a plumb face or edge.
constexpr double HalfPi = 1.5707963267948966;

// The parentheses pick the vector constructor that makes count copies of item; braces could be
// taken as a list of values instead. Callers name T outright, and the array is then built from the
// finished vector.
template <typename T>
GS::Array<T> Repeat(std::size_t count, const T& item)
{
    return GS::Array<T>(std::vector<T>(count, item));
}

// The static builders give valid records and memos, which a test adjusts or spoils before passing
// them to Create or Change. Both run the host call inside an undoable command and hand back its
// error code. A successful Create leaves the new guid in the caller's record, and Get and Memo use
// that guid to read the element back.
class HostElementBuildTest : public TestHost::HostTest {
protected:
    // The base class is set up first, then the project is loaded anew for each test, so a test may
    // alter W-1, S-1, B-1 or O-1 without another test seeing it.
    void SetUp() override
    {
        HostTest::SetUp();
        Load("host_element_build.json");
    }

    // The body's error code comes back as the result of the command, so a test can check it
    // directly. An error also makes the host take back what the body did, as the last element test
    // shows.
    static GSErrCode InStep(const std::function<GSErrCode()>& body)
    {
        return ACAPI_CallUndoableCommand("Step", body);
    }

    // The record is taken by non-const reference because the host writes the new element's guid
    // into its header. To make several elements in one step, call ACAPI_Element_Create inside a
    // single InStep, since each call here is an undo step of its own.
    static GSErrCode Create(API_Element& element, API_ElementMemo* memo = nullptr)
    {
        return InStep([&] { return ACAPI_Element_Create(&element, memo); });
    }

    // Two masks work side by side: mask names the record fields to write and memoMask the memo
    // parts. With the default memoMask of 0 only record fields are changed.
    static GSErrCode Change(API_Element& element, const API_ElementMask& mask, API_ElementMemo* memo = nullptr,
                            UInt64 memoMask = 0)
    {
        return InStep([&] { return ACAPI_Element_Change(&element, &mask, memo, memoMask, true); });
    }

    // EXPECT is used because the fatal ASSERT macros can't stand in a function that returns a
    // value. After a failed read the test is marked as failed but goes on with a record that holds
    // little more than the guid.
    static API_Element Get(const API_Guid& guid)
    {
        API_Element element;
        element.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
        return element;
    }

    // The mask picks the parts to read, so a caller must ask for each array it is going to index.
    // As in Get, a failed read does not stop the test.
    static API_ElementMemo Memo(const API_Guid& guid, UInt64 mask)
    {
        API_ElementMemo memo;
        EXPECT_EQ(ACAPI_Element_GetMemo(guid, &memo, mask), NoError);
        return memo;
    }

    static API_Element Record(API_ElemTypeID type)
    {
        API_Element element;
        element.header.type = API_ElemType(type);
        // Layer 1 can be edited; the refusal cases switch to layer 2, which is locked. The story
        // is left at the record's default.
        element.header.layer = 1;
        return element;
    }

    // A sloping, flipped composite wall that the host accepts as it stands. The refusal tests
    // spoil one thing at a time, so an invalid value here would hide the error each case is meant
    // to raise.
    static API_Element Wall()
    {
        API_Element e = Record(API_WallID);
        API_WallType& w = e.wall;
        w.begC = {1, 1};
        w.endC = {5, 1};
        w.height = 2.7;
        // Both ends get the same thickness. They are separate fields: a later change masked to
        // thickness leaves thickness1 as it was, and a trapezoid wall with thickness1 of 0 is
        // refused.
        w.thickness = w.thickness1 = 0.02;
        w.bottomOffset = 0.1;
        w.topOffset = -0.2;
        w.relativeTopStory = 1;
        w.referenceLineLocation = 2;
        w.offset = -0.02;
        // The structure type decides which index counts. As a composite the wall uses composite,
        // so buildingMaterial is left unset; the unknown material case has to switch to
        // API_BasicStructure before its bad index matters.
        w.modelElemStructureType = API_CompositeStructure;
        w.composite = 1;
        w.profileType = APISect_Slanted;
        // In radians, about 69 degrees. A slanted section needs a real angle here, and 0 is
        // refused. The second angle, slantBeta, is not set and is expected to read back as HalfPi.
        w.slantAlpha = 1.2;
        w.refMat = {true, 1};
        w.oppMat = {true, 2};
        w.sidMat = {true, 1};
        w.zoneRel = 2;
        w.flipped = true;
        return e;
    }

    // One closed rectangle, with a vertex id, trim and side surface per coordinate when asked.
    static API_ElementMemo Rectangle(double x0, double y0, double x1, double y1, bool edges)
    {
        // Polygon arrays count from 1. Entry 0 of coords is a placeholder, the four corners are
        // entries 1 to 4, and entry 5 repeats the first corner to close the contour.
        API_ElementMemo memo;
        memo.coords = {API_Coord(), {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        // After a leading 0 comes the index of each contour's last coordinate. One contour of four
        // corners plus the closing point ends at 5, while 6 would point past the six entries and
        // is refused.
        memo.pends = {0, 5};
        if (!edges) return memo;
        // Corners 1 to 4 have ids 1 to 4, and the closing entry repeats id 1 because it is the
        // same point. Entry 0 holds the highest id in use, here 4.
        memo.vertexIDs = {4, 1, 2, 3, 4, 1};
        // Six entries, not four: trims and side surfaces run parallel to coords, so the
        // placeholder and the closing point have one too.
        memo.edgeTrims = Repeat<API_EdgeTrim>(6, API_EdgeTrim{1, HalfPi});
        memo.sideMaterials = Repeat<API_OverriddenAttribute>(6, API_OverriddenAttribute{true, 2});
        return memo;
    }

    // Creating a slab from this record also takes a memo with a polygon. The bottom surface is
    // left unset on purpose, so a test can see that it stays without an override while top and
    // side keep theirs.
    static API_Element Slab()
    {
        API_Element e = Record(API_SlabID);
        e.slab.thickness = 0.001;
        e.slab.level = 0.05;
        e.slab.referencePlaneLocation = 3;
        e.slab.pen = 5;
        e.slab.floorFillInd = 3;
        e.slab.use3DHatching = true;
        e.slab.showOnStories = 1;
        e.slab.topMat = {true, 1};
        e.slab.sideMat = {true, 2};
        return e;
    }

    // One roof plane that turns about the pivot line from (0, 0) to (1, 0). The line must have a
    // length, and roofClass is left unset, to be read back as a single plane.
    static API_Element Roof()
    {
        API_Element e = Record(API_RoofID);
        API_RoofType& r = e.roof;
        r.modelElemStructureType = API_CompositeStructure;
        // Composite 2 is the one marked for roofs. Composite 1, which the wall uses, is refused
        // for a roof, and 2 is refused for a wall.
        r.composite = 2;
        r.thickness = 0.1;
        r.level = 0.02;
        // In radians, just under 6 degrees. A slope of HalfPi would stand the plane upright and is
        // refused.
        r.slopeAngle = 0.1;
        r.pivotBegC = {0, 0};
        r.pivotEndC = {1, 0};
        r.sideFlag = 1;
        r.edgeTrim = {3, 1.2};
        r.botMat = {true, 1};
        return e;
    }

    // The array sizes depend on each other: one segment, one scheme, and two cuts, because a beam
    // has a cut at both ends of its run of segments. Removing a cut or adding a segment makes the
    // memo invalid.
    static API_ElementMemo BeamMemo()
    {
        API_ElementMemo memo;
        API_BeamSegmentType segment;
        segment.assemblySegmentData.buildingMaterial = 1;
        segment.assemblySegmentData.nominalWidth = 0.02;
        segment.assemblySegmentData.nominalHeight = 0.1;
        segment.leftMaterial = {true, 1};
        segment.endsMaterial = {true, 2};
        memo.beamSegments.Push(segment);
        memo.assemblySegmentSchemes.Push(API_AssemblySegmentSchemeData{APIAssemblySegment_Fixed, 3.5, 1.0});
        memo.assemblySegmentCuts = {API_AssemblySegmentCutData{1, 0.0}, API_AssemblySegmentCutData{2, 0.3}};
        return memo;
    }

    // To be used with BeamMemo. nSegments must equal the number of segments in the memo, so a
    // change to one of them needs the same change in the other.
    static API_Element Beam()
    {
        API_Element e = Record(API_BeamID);
        e.beam.begC = {0, 2};
        e.beam.endC = {4, 2};
        e.beam.nSegments = 1;
        e.beam.level = 0.1;
        e.beam.slantAngle = 0.05;
        e.beam.isSlanted = true;
        e.beam.anchorPoint = 6;
        e.beam.refPen = 9;
        e.beam.holeContureOn = false;
        return e;
    }

    // Saving and loading again gives the same project and the same text.
    static void ExpectRoundTrip()
    {
        // A copy, not a reference, because LoadText replaces the current project and the old state
        // is still needed for the comparison.
        const Host::Model::Project before = Host::GetProject();
        const std::string written = Host::SaveProjectText();
        LoadText(written, "written.json");
        // Comparing the models shows a value lost or altered on the way through the text. Writing
        // the text a second time also shows anything that changes from one save to the next.
        EXPECT_TRUE(Host::GetProject() == before);
        EXPECT_EQ(Host::SaveProjectText(), written);
    }
};

TEST_F(HostElementBuildTest, AWallIsMadeWithEveryFieldAndKeptByTheFile)
{
    API_Element wall = Wall();
    // Outside an undoable command the host refuses to create. The same record is then used for the
    // real creation, so the wall counted below comes from Create alone.
    EXPECT_EQ(ACAPI_Element_Create(&wall, nullptr), APIERR_NEEDSUNDOSCOPE);
    ASSERT_EQ(Create(wall), NoError);
    // Reads the wall afresh at each call, so the same expectations serve before and after the
    // reload. It finds the wall by the guid that Create wrote, which must therefore survive saving
    // and loading.
    const auto check = [&] {
        const API_WallType w = Get(wall.header.guid).wall;
        EXPECT_EQ(w.begC.x, 1.0);
        EXPECT_EQ(w.endC.x, 5.0);
        EXPECT_EQ(w.height, 2.7);
        EXPECT_EQ(w.thickness, 0.02);
        EXPECT_EQ(w.thickness1, 0.02);
        EXPECT_EQ(w.bottomOffset, 0.1);
        EXPECT_EQ(w.topOffset, -0.2);
        EXPECT_EQ(w.relativeTopStory, 1);
        EXPECT_EQ(w.referenceLineLocation, 2);
        EXPECT_EQ(w.offset, -0.02);
        EXPECT_EQ(w.modelElemStructureType, API_CompositeStructure);
        EXPECT_EQ(w.composite, 1);
        EXPECT_EQ(w.profileType, APISect_Slanted);
        EXPECT_EQ(w.slantAlpha, 1.2);
        // Wall() sets only slantAlpha, so the other face is expected to be plumb.
        EXPECT_EQ(w.slantBeta, HalfPi);
        EXPECT_EQ(w.refMat, (API_OverriddenAttribute{true, 1}));
        EXPECT_EQ(w.oppMat, (API_OverriddenAttribute{true, 2}));
        EXPECT_EQ(w.sidMat, (API_OverriddenAttribute{true, 1}));
        EXPECT_EQ(w.zoneRel, 2);
        EXPECT_TRUE(w.flipped);
    };
    check();
    // The checks after this compare doubles exactly, so values such as 0.02 and -0.2 must come
    // through the file's text without rounding.
    ExpectRoundTrip();
    check();
}

TEST_F(HostElementBuildTest, ARefusedWallIsNotMade)
{
    // spoil makes one otherwise valid record wrong, and err is the code the host must answer with.
    // what names the case in the trace when an expectation fails.
    struct Case {
        const char* what;
        std::function<void(API_Element&)> spoil;
        GSErrCode err;
    };
    // A value that can't hold in itself gives APIERR_BADPARS, and an index with nothing behind it
    // gives APIERR_BADINDEX. Composite 2 exists but is for roofs, so it is a bad parameter, while
    // composite 7 is a bad index. A locked layer and a wrong element type have codes of their own.
    const Case cases[] = {
        {"no length", [](API_Element& e) { e.wall.endC = e.wall.begC; }, APIERR_BADPARS},
        {"no height", [](API_Element& e) { e.wall.height = 0; }, APIERR_BADPARS},
        {"no thickness", [](API_Element& e) { e.wall.thickness = 0; }, APIERR_BADPARS},
        {"trapezoid without end", [](API_Element& e) { e.wall.type = APIWtyp_Trapez, e.wall.thickness1 = 0; },
         APIERR_BADPARS},
        {"polygonal", [](API_Element& e) { e.wall.type = APIWtyp_Poly; }, APIERR_BADPARS},
        {"profile section of a composite", [](API_Element& e) { e.wall.profileType = APISect_Poly; }, APIERR_BADPARS},
        {"flat face", [](API_Element& e) { e.wall.slantAlpha = 0; }, APIERR_BADPARS},
        {"zone relation", [](API_Element& e) { e.wall.zoneRel = 3; }, APIERR_BADPARS},
        {"reference line", [](API_Element& e) { e.wall.referenceLineLocation = 3; }, APIERR_BADPARS},
        {"roof composite", [](API_Element& e) { e.wall.composite = 2; }, APIERR_BADPARS},
        {"unknown composite", [](API_Element& e) { e.wall.composite = 7; }, APIERR_BADINDEX},
        {"unknown material",
         [](API_Element& e) { e.wall.modelElemStructureType = API_BasicStructure, e.wall.buildingMaterial = 9; },
         APIERR_BADINDEX},
        {"unknown surface", [](API_Element& e) { e.wall.sidMat = {true, 9}; }, APIERR_BADINDEX},
        {"locked layer", [](API_Element& e) { e.header.layer = 2; }, APIERR_LAYER_LOCKED},
        {"unknown story", [](API_Element& e) { e.header.floorInd = 5; }, APIERR_BADINDEX},
        {"a column", [](API_Element& e) { e.header.type = API_ElemType(API_ColumnID); }, APIERR_BADELEMENTTYPE},
    };
    const USize count = Host::GetProject().elements.GetSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so what an earlier case spoiled can't cause the error seen
        // here.
        API_Element wall = Wall();
        c.spoil(wall);
        EXPECT_EQ(Create(wall), c.err);
    }
    // Checked once after the loop: a single element left behind by any refused creation makes the
    // count differ.
    EXPECT_EQ(Host::GetProject().elements.GetSize(), count);
}

TEST_F(HostElementBuildTest, AWindowSitsInItsWallWithTheMemosParameters)
{
    API_Element window = Record(API_WindowID);
    // An opening is placed through its owner. objLoc is a distance along that wall, so the window
    // has no coordinates of its own.
    window.window.owner = Id("W-1");
    window.window.openingBase.libInd = 1;
    window.window.objLoc = 1.5;
    window.window.width = 0.9;
    window.window.height = 1.4;
    window.window.lower = 0.8;
    window.window.fixPoint = 2;
    window.window.fixSide = 1;
    API_ElementMemo memo;
    API_AddParType frame;
    frame.name = "gs_frame";
    frame.typeID = APIParT_Length;
    frame.value.real = 0.08;
    // The parameter travels in the memo, not in the record, and is read back below with
    // APIMemoMask_AddPars.
    memo.params.Push(frame);
    ASSERT_EQ(Create(window, &memo), NoError);
    const auto check = [&] {
        const API_WindowType w = Get(window.header.guid).window;
        EXPECT_EQ(w.owner, Id("W-1"));
        EXPECT_EQ(w.openingBase.libInd, 1);
        EXPECT_EQ(w.objLoc, 1.5);
        EXPECT_EQ(w.width, 0.9);
        EXPECT_EQ(w.height, 1.4);
        EXPECT_EQ(w.lower, 0.8);
        EXPECT_EQ(w.fixPoint, 2);
        EXPECT_EQ(w.fixSide, 1);
        // Nothing here writes to the wall. It reports a window because an element that names it as
        // owner now exists.
        EXPECT_TRUE(Get(Id("W-1")).wall.hasWindow);
        const API_ElementMemo params = Memo(window.header.guid, APIMemoMask_AddPars);
        // ASSERT guards the index on the next line. Inside a lambda it leaves the lambda only, so
        // the test itself continues.
        ASSERT_EQ(params.params.GetSize(), 1u);
        EXPECT_EQ(params.params[0].value.real, 0.08);
    };
    check();
    ExpectRoundTrip();
    check();

    struct Case {
        const char* what;
        std::function<void(API_Element&)> spoil;
        GSErrCode err;
    };
    // The owner can fail in two ways: a null guid names no element and gives APIERR_BADID, while
    // S-1 is found but is not a wall and gives APIERR_BADPARS.
    const Case cases[] = {
        {"no owner", [](API_Element& e) { e.window.owner = APINULLGuid; }, APIERR_BADID},
        {"a slab for owner", [](API_Element& e) { e.window.owner = Id("S-1"); }, APIERR_BADPARS},
        {"past the wall's end", [](API_Element& e) { e.window.objLoc = 4.5; }, APIERR_BADPARS},
        {"no width", [](API_Element& e) { e.window.width = 0; }, APIERR_BADPARS},
        {"no height", [](API_Element& e) { e.window.height = -1; }, APIERR_BADPARS},
        {"no library part", [](API_Element& e) { e.window.openingBase.libInd = 0; }, APIERR_BADINDEX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the window that was accepted above, so the memo and the remaining fields are
        // known to be good and the refusal comes from the spoiled one.
        API_Element refused = window;
        c.spoil(refused);
        EXPECT_EQ(Create(refused, &memo), c.err);
    }
}

TEST_F(HostElementBuildTest, AnObjectKeepsItsFourDisplayValues)
{
    // Each value away from its default alone, then all four together.
    struct Case {
        const char* what;
        std::function<void(API_ObjectType&)> set;
    };
    // The numbers are picked to show narrowing: 257 does not fit in one byte and would come back
    // as 1, and -2 comes back right only if the sign is kept.
    const Case cases[] = {
        {"reflected", [](API_ObjectType& o) { o.reflected = true; }},
        {"fixedAngle", [](API_ObjectType& o) { o.fixedAngle = true; }},
        {"displayKind", [](API_ObjectType& o) { o.displayKind = 257; }},
        {"displayDetail", [](API_ObjectType& o) { o.displayDetail = 1; }},
        {"all four", [](API_ObjectType& o) {
             o.reflected = o.fixedAngle = true;
             o.displayKind = -2;
             o.displayDetail = 3;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        API_Element object = Record(API_ObjectID);
        object.object.libInd = 2;
        object.object.pos = {2, 2};
        c.set(object.object);
        ASSERT_EQ(Create(object), NoError);
        const API_ObjectType read = Get(object.header.guid).object;
        const API_ObjectType& made = object.object;
        // All four values are compared together, so a case that sets one of them also fails if
        // that value turns up in a neighbouring field.
        EXPECT_EQ(std::make_tuple(read.reflected, read.fixedAngle, read.displayKind, read.displayDetail),
                  std::make_tuple(made.reflected, made.fixedAngle, made.displayKind, made.displayDetail));
    }
    // One pass through the file covers the objects made by all five cases.
    ExpectRoundTrip();

    // A change takes the masked ones only.
    API_Element object = Get(Id("O-1"));
    // Set in the record but left out of the mask, so the host must ignore it; only displayKind may
    // reach O-1.
    object.object.reflected = true;
    object.object.displayKind = 257;
    API_ElementMask mask;
    ACAPI_ELEMENT_MASK_SET(mask, API_ObjectType, displayKind);
    ASSERT_EQ(Change(object, mask), NoError);
    EXPECT_FALSE(Get(Id("O-1")).object.reflected);
    EXPECT_EQ(Get(Id("O-1")).object.displayKind, 257);
}

TEST_F(HostElementBuildTest, ASlabTakesItsPolygonEdgesAndSurfaces)
{
    API_Element slab = Slab();
    API_ElementMemo memo = Rectangle(0, 0, 2, 1, true);
    memo.vertexIDs = {0, 7, 0, 7, 2, 7};  // a zero and a repeat ask for new ids
    // Corner 3 gets its own trim and corner 2 loses its side surface. With edges that differ, a
    // shift by one entry shows up in the checks below.
    memo.edgeTrims[3] = {3, 1.0};
    memo.sideMaterials[2] = {};
    // A slab record alone has no outline, so creation without a memo is refused. The same record
    // is accepted once the polygon comes with it.
    EXPECT_EQ(Create(slab), APIERR_BADPARS);
    ASSERT_EQ(Create(slab, &memo), NoError);
    const auto check = [&] {
        const API_SlabType s = Get(slab.header.guid).slab;
        EXPECT_EQ(s.thickness, 0.001);
        EXPECT_EQ(s.level, 0.05);
        EXPECT_EQ(s.referencePlaneLocation, 3);
        EXPECT_EQ(s.pen, 5);
        EXPECT_EQ(s.floorFillInd, 3);
        EXPECT_TRUE(s.use3DHatching);
        EXPECT_EQ(s.showOnStories, 1);
        EXPECT_EQ(s.topMat, (API_OverriddenAttribute{true, 1}));
        EXPECT_EQ(s.sideMat, (API_OverriddenAttribute{true, 2}));
        EXPECT_EQ(s.botMat, API_OverriddenAttribute());
        const API_ElementMemo read = Memo(slab.header.guid, APIMemoMask_Polygon);
        EXPECT_EQ(read.coords, memo.coords);
        // Corners came in as 7, 0, 7, 2. The first 7 and the 2 are kept; the zero and the repeated
        // 7 get the next numbers after the highest given, 8 and 9. The closing entry follows
        // corner 1 with 7, and entry 0 becomes the new highest id, 9.
        EXPECT_EQ(read.vertexIDs, GS::Array<UInt32>({9, 7, 8, 9, 2, 7}));
        ASSERT_EQ(read.edgeTrims.GetSize(), 6u);
        EXPECT_EQ(read.edgeTrims[1], (API_EdgeTrim{1, HalfPi}));
        EXPECT_EQ(read.edgeTrims[3], (API_EdgeTrim{3, 1.0}));
        ASSERT_EQ(read.sideMaterials.GetSize(), 6u);
        EXPECT_EQ(read.sideMaterials[1], (API_OverriddenAttribute{true, 2}));
        EXPECT_EQ(read.sideMaterials[2], API_OverriddenAttribute());
    };
    check();
    ExpectRoundTrip();
    check();

    // A plain polygon reads back numbered in order, every edge plumb and of the slab's side.
    API_Element plain = Slab();
    // Without edges the memo carries only coords and pends, so ids, trims and side surfaces are
    // left for the host to fill in.
    API_ElementMemo plainMemo = Rectangle(0, 0, 1, 1, false);
    ASSERT_EQ(Create(plain, &plainMemo), NoError);
    const API_ElementMemo read = Memo(plain.header.guid, APIMemoMask_Polygon);
    EXPECT_EQ(read.vertexIDs, GS::Array<UInt32>({4, 1, 2, 3, 4, 1}));
    EXPECT_EQ(read.edgeTrims, Repeat<API_EdgeTrim>(6, API_EdgeTrim()));
}

TEST_F(HostElementBuildTest, ARefusedSlabOrRoofMemoMakesNothing)
{
    struct Case {
        const char* what;
        std::function<void(API_ElementMemo&)> spoil;
        GSErrCode err;
    };
    // Each case breaks one rule of the shared polygon layout. The two point contour is closed and
    // its pends are right, but it encloses nothing. The arc runs from 5 to 6, past the last
    // coordinate. An edge surface that does not exist is the one index error among them.
    const Case cases[] = {
        {"open contour", [](API_ElementMemo& m) { m.coords[5] = {9, 9}; }, APIERR_BADPARS},
        {"pends past the end", [](API_ElementMemo& m) { m.pends = {0, 6}; }, APIERR_BADPARS},
        {"two points", [](API_ElementMemo& m) { m.coords = {API_Coord(), {0, 0}, {1, 0}, {0, 0}}, m.pends = {0, 3}; },
         APIERR_BADPARS},
        {"ids short", [](API_ElementMemo& m) { m.vertexIDs = {1, 1}; }, APIERR_BADPARS},
        {"trim kind 4", [](API_ElementMemo& m) { m.edgeTrims[2].kind = 4; }, APIERR_BADPARS},
        {"trim angle 0", [](API_ElementMemo& m) { m.edgeTrims[2] = {3, 0.0}; }, APIERR_BADPARS},
        {"unknown side", [](API_ElementMemo& m) { m.sideMaterials[1] = {true, 9}; }, APIERR_BADINDEX},
        {"arc off the contour", [](API_ElementMemo& m) { m.parcs = {API_PolyArc{5, 6, 0.5}}; }, APIERR_BADPARS},
    };
    const USize count = Host::GetProject().elements.GetSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Slabs and roofs must refuse the same bad polygons with the same codes. The element is a
        // copy, so whatever the host writes into it is gone by the next pass.
        for (API_Element element : {Slab(), Roof()}) {
            API_ElementMemo memo = Rectangle(0, 0, 2, 1, true);
            c.spoil(memo);
            EXPECT_EQ(Create(element, &memo), c.err);
        }
    }
    EXPECT_EQ(Host::GetProject().elements.GetSize(), count);
}

TEST_F(HostElementBuildTest, ARoofIsOnePlaneOfARoofComposite)
{
    API_Element roof = Roof();
    API_ElementMemo memo = Rectangle(0, 0, 3, 2, false);
    // All entries start alike, then edges 1 and 2 get trims of their own, so the checks can tell
    // them from their neighbours and from the roof's own edgeTrim.
    memo.edgeTrims = Repeat<API_EdgeTrim>(6, API_EdgeTrim{0, HalfPi});
    memo.edgeTrims[1] = {1, HalfPi};
    memo.edgeTrims[2] = {3, 0.7};
    ASSERT_EQ(Create(roof, &memo), NoError);
    const auto check = [&] {
        const API_RoofType r = Get(roof.header.guid).roof;
        // Roof() does not set the class, so this shows what a roof made without one becomes.
        EXPECT_EQ(r.roofClass, API_PlaneRoofClass);
        EXPECT_EQ(r.composite, 2);
        EXPECT_EQ(r.thickness, 0.1);
        EXPECT_EQ(r.level, 0.02);
        EXPECT_EQ(r.slopeAngle, 0.1);
        EXPECT_EQ(r.pivotEndC.x, 1.0);
        EXPECT_EQ(r.sideFlag, 1);
        EXPECT_EQ(r.edgeTrim, (API_EdgeTrim{3, 1.2}));
        EXPECT_EQ(r.botMat, (API_OverriddenAttribute{true, 1}));
        const API_ElementMemo read = Memo(roof.header.guid, APIMemoMask_Polygon);
        EXPECT_EQ(read.edgeTrims[1], (API_EdgeTrim{1, HalfPi}));
        EXPECT_EQ(read.edgeTrims[2], (API_EdgeTrim{3, 0.7}));
    };
    check();
    ExpectRoundTrip();
    check();

    struct Case {
        const char* what;
        std::function<void(API_Element&)> spoil;
        GSErrCode err;
    };
    // Every case here is a bad parameter, even composite 1, which exists but is not meant for
    // roofs. Trim kind 2 is not accepted as the roof's own edge trim.
    const Case cases[] = {
        {"a slab composite", [](API_Element& e) { e.roof.composite = 1; }, APIERR_BADPARS},
        {"several planes", [](API_Element& e) { e.roof.roofClass = API_PolyRoofClass; }, APIERR_BADPARS},
        {"level trim", [](API_Element& e) { e.roof.edgeTrim.kind = 2; }, APIERR_BADPARS},
        {"upright", [](API_Element& e) { e.roof.slopeAngle = HalfPi; }, APIERR_BADPARS},
        {"no pivot line", [](API_Element& e) { e.roof.pivotEndC = e.roof.pivotBegC; }, APIERR_BADPARS},
        {"side flag", [](API_Element& e) { e.roof.sideFlag = 2; }, APIERR_BADPARS},
        {"no thickness", [](API_Element& e) { e.roof.thickness = 0; }, APIERR_BADPARS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        API_Element refused = Roof();
        c.spoil(refused);
        EXPECT_EQ(Create(refused, &memo), c.err);
    }
}

// Elements made one by one are taken into the index of owned elements in place: what a read
// sees after each creation is what a project loaded afresh sees.
TEST_F(HostElementBuildTest, OwnedElementsMadeOneByOneReadAsAfterAFreshLoad)
{
    // Gathers values that depend on owned elements: the wall's openings and the beam's segments. A
    // stale index would show up in at least one of them.
    const auto owned = [&](const API_Guid& wall, const API_Guid& beam) {
        const API_Element w = Get(wall);
        return std::make_tuple(w.wall.hasWindow, w.wall.hasDoor, Get(beam).beam.nSegments);
    };
    API_Element beam = Beam();
    API_ElementMemo memo = BeamMemo();
    ASSERT_EQ(Create(beam, &memo), NoError);
    for (int k = 0; k < 2; ++k) {
        const auto before = owned(Id("W-1"), beam.header.guid);  // the index is current here
        API_Element window = Record(k == 0 ? API_WindowID : API_DoorID);
        // Both branches have the same type, so one reference can fill either member. It has to
        // match the type given to Record on the line above.
        auto& opening = k == 0 ? window.window : window.door;
        opening.owner = Id("W-1");
        opening.openingBase.libInd = 1;
        // The window sits at 1.0 and the door at 3.0. Two units apart and 0.9 wide, they don't
        // overlap on the wall.
        opening.objLoc = 1.0 + 2.0 * k;
        opening.width = 0.9;
        opening.height = 1.4;
        ASSERT_EQ(Create(window), NoError);
        API_Element more = Beam();
        API_ElementMemo moreMemo = BeamMemo();
        ASSERT_EQ(Create(more, &moreMemo), NoError);
        const auto incremental = owned(Id("W-1"), more.header.guid);
        // Both beams have one segment, so the difference must come from the wall: the first pass
        // turns hasWindow on, the second hasDoor. Without this check, an index that never noticed
        // the new opening could still agree with itself.
        EXPECT_NE(incremental, before);
        // Loading builds the project again from text, which gives the reference result. The second
        // pass then starts from this loaded project, and the guids held from before still find
        // their elements.
        LoadText(Host::SaveProjectText(), "again.json");
        EXPECT_EQ(owned(Id("W-1"), more.header.guid), incremental) << k;
    }
}

TEST_F(HostElementBuildTest, ABeamIsMadeWithItsSegmentSchemeAndCuts)
{
    API_Element beam = Beam();
    API_ElementMemo memo = BeamMemo();
    ASSERT_EQ(Create(beam, &memo), NoError);
    const auto check = [&] {
        const API_BeamType b = Get(beam.header.guid).beam;
        EXPECT_EQ(b.nSegments, 1u);
        EXPECT_EQ(b.endC.x, 4.0);
        EXPECT_EQ(b.level, 0.1);
        EXPECT_EQ(b.slantAngle, 0.05);
        EXPECT_TRUE(b.isSlanted);
        EXPECT_EQ(b.anchorPoint, 6);
        EXPECT_EQ(b.refPen, 9);
        EXPECT_FALSE(b.holeContureOn);
        const API_ElementMemo read = Memo(beam.header.guid, APIMemoMask_BeamSegment |
                                                                APIMemoMask_AssemblySegmentScheme |
                                                                APIMemoMask_AssemblySegmentCut);
        ASSERT_EQ(read.beamSegments.GetSize(), 1u);
        const API_BeamSegmentType& s = read.beamSegments[0];
        // BeamMemo leaves the owner unset; the host links the segment to the beam when it makes
        // both.
        EXPECT_EQ(s.owner, beam.header.guid);
        EXPECT_EQ(s.assemblySegmentData.nominalWidth, 0.02);
        EXPECT_EQ(s.assemblySegmentData.nominalHeight, 0.1);
        EXPECT_EQ(s.assemblySegmentData.buildingMaterial, 1);
        EXPECT_EQ(s.leftMaterial, (API_OverriddenAttribute{true, 1}));
        EXPECT_EQ(s.endsMaterial, (API_OverriddenAttribute{true, 2}));
        EXPECT_EQ(s.topMaterial, API_OverriddenAttribute());
        ASSERT_EQ(read.assemblySegmentSchemes.GetSize(), 1u);
        EXPECT_EQ(read.assemblySegmentSchemes[0].lengthType, APIAssemblySegment_Fixed);
        // The fixed length is kept as given, although the beam's axis from (0, 2) to (4, 2) is 4
        // long.
        EXPECT_EQ(read.assemblySegmentSchemes[0].fixedLength, 3.5);
        ASSERT_EQ(read.assemblySegmentCuts.GetSize(), 2u);
        EXPECT_EQ(read.assemblySegmentCuts[1].cutType, 2);
        EXPECT_EQ(read.assemblySegmentCuts[1].customAngle, 0.3);
    };
    check();
    ExpectRoundTrip();
    check();

    struct Case {
        const char* what;
        std::function<void(API_Element&, API_ElementMemo&)> spoil;
        GSErrCode err;
    };
    // The counts are checked against each other. Two segments fail because nSegments is still 1,
    // and popping a cut leaves one where a single segment needs two. A segment must also be of a
    // plain material, so a composite one is refused.
    const Case cases[] = {
        {"no segment", [](API_Element&, API_ElementMemo& m) { m.beamSegments.Clear(); }, APIERR_BADPARS},
        {"two segments for one",
         [](API_Element&, API_ElementMemo& m) { m.beamSegments.Push(m.beamSegments[0]); }, APIERR_BADPARS},
        {"one cut", [](API_Element&, API_ElementMemo& m) { m.assemblySegmentCuts.Pop(); }, APIERR_BADPARS},
        {"no width",
         [](API_Element&, API_ElementMemo& m) { m.beamSegments[0].assemblySegmentData.nominalWidth = 0; },
         APIERR_BADPARS},
        {"composite segment",
         [](API_Element&, API_ElementMemo& m) {
             m.beamSegments[0].assemblySegmentData.modelElemStructureType = API_CompositeStructure;
         },
         APIERR_BADPARS},
        {"anchor 9", [](API_Element& e, API_ElementMemo&) { e.beam.anchorPoint = 9; }, APIERR_BADPARS},
        {"no length", [](API_Element& e, API_ElementMemo&) { e.beam.endC = e.beam.begC; }, APIERR_BADPARS},
    };
    const USize count = Host::GetProject().elements.GetSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        API_Element refused = Beam();
        // Record and memo are both rebuilt, because a case may spoil either of them.
        API_ElementMemo refusedMemo = BeamMemo();
        c.spoil(refused, refusedMemo);
        EXPECT_EQ(Create(refused, &refusedMemo), c.err);
    }
    EXPECT_EQ(Host::GetProject().elements.GetSize(), count);
}

TEST_F(HostElementBuildTest, ChangeWritesOnlyTheMaskedFields)
{
    API_Element wall = Get(Id("W-1"));
    wall.wall.height = 2.5;
    wall.wall.thickness = 0.3;  // not masked: stays
    wall.wall.sidMat = {true, 2};
    wall.header.floorInd = 1;
    API_ElementMask mask;
    ACAPI_ELEMENT_MASK_SET(mask, API_WallType, height);
    ACAPI_ELEMENT_MASK_SET(mask, API_WallType, sidMat);
    // Header fields are masked through their own type, API_Elem_Head, and can be mixed with wall
    // fields in one mask.
    ACAPI_ELEMENT_MASK_SET(mask, API_Elem_Head, floorInd);
    EXPECT_EQ(ACAPI_Element_Change(&wall, &mask, nullptr, 0, true), APIERR_NEEDSUNDOSCOPE);
    ASSERT_EQ(Change(wall, mask), NoError);
    const API_Element changed = Get(Id("W-1"));
    EXPECT_EQ(changed.wall.height, 2.5);
    // W-1 still has its loaded thickness of 0.2; the 0.3 in the record was not masked and is
    // ignored.
    EXPECT_EQ(changed.wall.thickness, 0.2);
    EXPECT_EQ(changed.wall.sidMat, (API_OverriddenAttribute{true, 2}));
    EXPECT_EQ(changed.wall.refMat, API_OverriddenAttribute());
    EXPECT_EQ(changed.header.floorInd, 1);

    // A wall whose thickness alone changes keeps its end thickness and its faces' place.
    API_Element thicker = changed;
    thicker.wall.thickness = 0.4;
    API_ElementMask thickness;
    ACAPI_ELEMENT_MASK_SET(thickness, API_WallType, thickness);
    ASSERT_EQ(Change(thicker, thickness), NoError);
    // The end thickness does not follow: 0.4 at the start and still 0.2 at the end. The offset
    // stays at 0, so the change does not move the reference line within the wall.
    EXPECT_EQ(Get(Id("W-1")).wall.thickness1, 0.2);
    EXPECT_EQ(Get(Id("W-1")).wall.offset, 0.0);

    struct Case {
        const char* what;
        // The mask entry as text, type and field joined by a dot. Writing it by name lets the
        // table ask for a field that walls do not have.
        const char* field;
        std::function<void(API_Element&)> spoil;
        GSErrCode err;
    };
    const Case cases[] = {
        {"a field walls have not", "API_WallType.level", [](API_Element&) {}, APIERR_BADPARS},
        {"no height", "API_WallType.height", [](API_Element& e) { e.wall.height = 0; }, APIERR_BADPARS},
        {"unknown surface", "API_WallType.refMat", [](API_Element& e) { e.wall.refMat = {true, 9}; },
         APIERR_BADINDEX},
        {"unknown story", "API_Elem_Head.floorInd", [](API_Element& e) { e.header.floorInd = 4; }, APIERR_BADINDEX},
        {"onto a locked layer", "API_Elem_Head.layer", [](API_Element& e) { e.header.layer = 2; },
         APIERR_LAYER_LOCKED},
    };
    // Taken after the accepted changes, so the last comparison covers just the refused ones. It
    // compares the whole project, so a partly applied change would show too.
    const Host::Model::Project before = Host::GetProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        API_Element refused = Get(Id("W-1"));
        c.spoil(refused);
        API_ElementMask one;
        one.fields.Add(GS::UniString(c.field));
        EXPECT_EQ(Change(refused, one), c.err);
    }
    API_Element locked = Get(Id("W-L"));
    locked.wall.height = 2.0;
    API_ElementMask height;
    ACAPI_ELEMENT_MASK_SET(height, API_WallType, height);
    // The new height is valid, but W-L itself can't be edited. That differs from moving an
    // editable wall onto a locked layer, which gives APIERR_LAYER_LOCKED.
    EXPECT_EQ(Change(locked, height), APIERR_NOTEDITABLE);
    EXPECT_TRUE(Host::GetProject() == before);
}

TEST_F(HostElementBuildTest, ChangeWritesMemoParts)
{
    // A slab's polygon: zero ids get new ones, kept ids stay.
    API_Element slab = Get(Id("S-1"));
    slab.slab.sideMat = {true, 1};
    API_ElementMask mask;
    ACAPI_ELEMENT_MASK_SET(mask, API_SlabType, sideMat);
    API_ElementMemo polygon = Rectangle(0, 0, 5, 3, true);
    polygon.vertexIDs = {4, 1, 0, 0, 0, 1};
    // A slab has no parameters, so asking for APIMemoMask_AddPars as well refuses the whole call,
    // although the polygon part is good. The next call passes once that bit is gone.
    EXPECT_EQ(Change(slab, mask, &polygon, APIMemoMask_Polygon | APIMemoMask_AddPars), APIERR_BADPARS);
    ASSERT_EQ(Change(slab, mask, &polygon, APIMemoMask_Polygon), NoError);
    EXPECT_EQ(Get(Id("S-1")).slab.sideMat, (API_OverriddenAttribute{true, 1}));
    const API_ElementMemo read = Memo(Id("S-1"), APIMemoMask_Polygon);
    EXPECT_EQ(read.coords, polygon.coords);
    // Corner 1 keeps its id 1, and the three zeros become 2, 3 and 4. Numbering goes on from the
    // highest id among the corners; if the 4 in entry 0 counted, the new ids would be 5, 6 and 7.
    EXPECT_EQ(read.vertexIDs, GS::Array<UInt32>({4, 1, 2, 3, 4, 1}));
    EXPECT_EQ(read.edgeTrims[2], (API_EdgeTrim{1, HalfPi}));

    // A beam's segment is written into its own segment element.
    API_Element beam = Get(Id("B-1"));
    API_ElementMemo segments = BeamMemo();
    // An empty field mask leaves the beam's record alone while the memo parts are written. The
    // memo holds a scheme too, but its bit is not set, so it must be ignored.
    ASSERT_EQ(Change(beam, API_ElementMask(), &segments, APIMemoMask_BeamSegment | APIMemoMask_AssemblySegmentCut),
              NoError);
    const API_ElementMemo beamMemo = Memo(Id("B-1"), APIMemoMask_BeamSegment | APIMemoMask_AssemblySegmentScheme |
                                                         APIMemoMask_AssemblySegmentCut);
    ASSERT_EQ(beamMemo.beamSegments.GetSize(), 1u);
    // The existing segment element is updated in place and keeps its guid; it is not replaced by a
    // new one.
    EXPECT_EQ(beamMemo.beamSegments[0].head.guid, Id("BS-1"));
    EXPECT_EQ(beamMemo.beamSegments[0].assemblySegmentData.nominalWidth, 0.02);
    // Schemes were not asked for: still the equal share.
    EXPECT_EQ(beamMemo.assemblySegmentSchemes[0].lengthType, APIAssemblySegment_Proportional);
    EXPECT_EQ(beamMemo.assemblySegmentCuts[1].cutType, 2);
    segments.beamSegments.Push(segments.beamSegments[0]);
    // B-1 has one segment, and a change can't alter that number, so a memo with two is refused.
    EXPECT_EQ(Change(beam, API_ElementMask(), &segments, APIMemoMask_BeamSegment), APIERR_BADPARS);

    // An object's material, level and parameters.
    API_Element object = Get(Id("O-1"));
    object.object.mat = 2;
    object.object.level = 0.4;
    API_ElementMask objectMask;
    ACAPI_ELEMENT_MASK_SET(objectMask, API_ObjectType, mat);
    ACAPI_ELEMENT_MASK_SET(objectMask, API_ObjectType, level);
    API_ElementMemo params;
    API_AddParType text;
    text.name = "txt";
    text.typeID = APIParT_CString;
    text.value.uStr = "A";
    params.params.Push(text);
    // Record fields and a memo part go into one call here, each chosen by its own mask.
    ASSERT_EQ(Change(object, objectMask, &params, APIMemoMask_AddPars), NoError);
    EXPECT_EQ(Get(Id("O-1")).object.mat, 2);
    EXPECT_EQ(Get(Id("O-1")).object.level, 0.4);
    EXPECT_EQ(Memo(Id("O-1"), APIMemoMask_AddPars).params.GetSize(), 1u);
    ExpectRoundTrip();
}

TEST_F(HostElementBuildTest, AFailingCommandTakesBackWhatItMadeAndChanged)
{
    const Host::Model::Project before = Host::GetProject();
    // One command holds two creations and a change, so the rollback has to undo both kinds. The
    // host functions are called directly because Create and Change would each open a command of
    // their own inside this one.
    const GSErrCode err = InStep([] {
        API_Element wall = Wall();
        if (ACAPI_Element_Create(&wall, nullptr) != NoError) return APIERR_GENERAL;
        API_Element beam = Beam();
        API_ElementMemo memo = BeamMemo();
        if (ACAPI_Element_Create(&beam, &memo) != NoError) return APIERR_GENERAL;
        API_Element slab = Get(Id("S-1"));
        slab.slab.level = 1.0;
        API_ElementMask mask;
        ACAPI_ELEMENT_MASK_SET(mask, API_SlabType, level);
        if (ACAPI_Element_Change(&slab, &mask, nullptr, 0, true) != NoError) return APIERR_GENERAL;
        // Reached only when all three calls succeeded. The early exits return APIERR_GENERAL, so
        // the check for APIERR_CANCEL below also proves that there was something to take back.
        return APIERR_CANCEL;
    });
    EXPECT_EQ(err, APIERR_CANCEL);
    EXPECT_TRUE(Host::GetProject() == before);
}

TEST_F(HostElementBuildTest, CompositesGiveTheirSkinsAndRoofUsage)
{
    struct Case {
        API_AttributeIndex index;
        bool roof;
        Int16 skins;
        double total;
    };
    // Composite 1 has two skins, 0.27 thick together, and is not for roofs; composite 2 is a
    // single skin of 0.1 for roofs. The other tests rely on this difference when they expect one
    // of them to be refused.
    for (const Case& c : {Case{1, false, 2, 0.27}, Case{2, true, 1, 0.1}}) {
        SCOPED_TRACE(c.index);
        API_Attribute attribute;
        attribute.header.typeID = API_CompWallID;
        attribute.header.index = c.index;
        ASSERT_EQ(ACAPI_Attribute_Get(&attribute), NoError);
        EXPECT_EQ((attribute.compWall.flagBits & APICWall_ForRoof) != 0, c.roof);
        EXPECT_EQ(attribute.compWall.nComps, c.skins);
        // The thickness is compared with a small tolerance, since a total over several skins can
        // be off by rounding.
        EXPECT_NEAR(attribute.compWall.totalThick, c.total, 1e-12);
        API_AttributeDef def;
        ASSERT_EQ(ACAPI_Attribute_GetDef(API_CompWallID, c.index, &def), NoError);
        // The definition must list as many skins as the attribute's nComps. The stop on failure
        // also protects the next line, where an empty list would make the last index wrap around.
        ASSERT_EQ(def.cwall_compItems.GetSize(), static_cast<USize>(c.skins));
        const API_CWallComponent& core = def.cwall_compItems[def.cwall_compItems.GetSize() - 1];
        // The core is expected as the last skin in both composites. The flag is masked out first,
        // so other bits may be set beside it.
        EXPECT_EQ(core.flagBits & APICWallComp_Core, APICWallComp_Core);
        EXPECT_EQ(core.buildingMaterial, 2);
    }
    API_AttributeDef def;
    // Index 3 is one past the two composites, and the definition call must report that itself,
    // without a prior ACAPI_Attribute_Get.
    EXPECT_EQ(ACAPI_Attribute_GetDef(API_CompWallID, 3, &def), APIERR_BADINDEX);
}

TEST_F(HostElementBuildTest, TheFileRefusesBadBuildKeys)
{
    struct Case {
        const char* element;
        const char* path;
    };
    // Paths count from 0 and name the exact value at fault. In the file a contour lists its
    // corners once, so three points need three edges. Ids are stricter than in a memo: a repeat,
    // as in [1, 2, 2], or a zero is an error here, while a memo uses both to ask for new ids.
    const Case cases[] = {
        {R"({"type": "Zone", "polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "edges": [{}, {}, {}]}]})",
         "$.elements[0].polygon[0].edges"},
        {R"({"type": "Slab", "polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "edges": [{}]}]})",
         "$.elements[0].polygon[0].edges"},
        {R"({"type": "Slab", "polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "edges": [{}, {"trim": 4}, {}]}]})",
         "$.elements[0].polygon[0].edges[1].trim"},
        {R"({"type": "Slab", "polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "edges": [{}, {"side": 9}, {}]}]})",
         "$.elements[0].polygon[0].edges[1].side"},
        {R"({"type": "Slab", "polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "vertexIds": [1, 2, 2]}]})",
         "$.elements[0].polygon[0].vertexIds[2]"},
        {R"({"type": "Slab", "polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "vertexIds": [0, 2, 3]}]})",
         "$.elements[0].polygon[0].vertexIds[0]"},
        {R"({"type": "Wall", "display": {"pen": 2}})", "$.elements[0].display"},
        {R"({"type": "Slab", "display": {"refPen": 2}})", "$.elements[0].display"},
        {R"({"type": "Beam", "display": {"refPen": 0}})", "$.elements[0].display.refPen"},
        {R"({"type": "Wall", "surfaces": {"top": 1}})", "$.elements[0].surfaces"},
        {R"({"type": "Slab", "surfaces": {"top": 9}})", "$.elements[0].surfaces.top"},
        {R"({"type": "Column", "surfaces": {}})", "$.elements[0].surfaces"},
        {R"({"type": "Beam", "construction": {"schemes": [{"fixed": 1, "proportion": 1}]}})",
         "$.elements[0].construction.schemes[0]"},
        {R"({"type": "Beam", "construction": {"schemes": [{"proportion": 1.5}]}})",
         "$.elements[0].construction.schemes[0].proportion"},
        {R"({"type": "Door", "placement": {"fixSide": 40000}})", "$.elements[0].placement.fixSide"},
        {R"({"type": "Wall", "placement": {"fixPoint": 1}})", "$.elements[0].placement.fixPoint"},
        {R"({"type": "Wall", "wall": {"topOffset": "1"}})", "$.elements[0].wall.topOffset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        std::string error;
        // The element is wrapped in a small project whose one surface has index 1. That is why
        // surface 9 is unknown, and why each path starts at $.elements[0].
        EXPECT_FALSE(Host::LoadProjectText(
            std::string(R"({"attributes": {"surfaces": [{"index": 1, "name": "Paint"}]}, "elements": [)") +
                c.element + "]}",
            "d.json", &error));
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the message begins with the file name and the path. The wording after that is left open.
        EXPECT_EQ(error.rfind(std::string("d.json: ") + c.path, 0), 0u) << error;
    }
}

}  // namespace
