// Hotspots, drawings on layouts and their links, railings' reference lines, morph
// transformations, the memo's ID text and the zoom without a box.
#include <cstring>
#include <string>

#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Navigation.hpp"
#include "API/Undo.hpp"
#include "HostCalls.hpp"
#include "HostNavigation.hpp"
#include "HostTest.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

// Addressed by guid because this wall has no ID text for Id() to look up.
const API_Guid NoIdWall = APIGuidFromString("00000000-0000-4000-8000-0000000000e1");

// All tests start from the same loaded project. Get reads an element afresh from the host, so the
// tests compare what was stored and not the record they passed in.
class HostDrawingServicesTest : public TestHost::HostTest {
protected:
    // The override hides the base set-up, so it is called explicitly, and before the project is
    // loaded.
    void SetUp() override
    {
        HostTest::SetUp();
        Load("host_drawings.json");
    }

    // Only the guid is filled in, so all else in the result comes from the host. It takes a guid
    // and not an ID text because newly created elements are known only by the guid the host gave
    // them.
    static API_Element Get(const API_Guid& guid)
    {
        API_Element element;
        element.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
        return element;
    }

    // Exact comparison is right here: the numbers are stored and read back without arithmetic. The
    // trace names the drawing, since several calls share these lines.
    static void ExpectDrawing(const char* id, const API_DrawingType& expected)
    {
        SCOPED_TRACE(id);
        const API_DrawingType drawing = Get(Id(id)).drawing;
        EXPECT_EQ(drawing.ratio, expected.ratio);
        EXPECT_EQ(drawing.pos.x, expected.pos.x);
        EXPECT_EQ(drawing.pos.y, expected.pos.y);
        EXPECT_EQ(drawing.useOwnOrigoAsAnchor, expected.useOwnOrigoAsAnchor);
        EXPECT_EQ(drawing.isCutWithFrame, expected.isCutWithFrame);
    }

    static GSErrCode InStep(const std::function<GSErrCode()>& body)
    {
        return ACAPI_CallUndoableCommand("Step", body);
    }
};

TEST_F(HostDrawingServicesTest, HotspotsAreReadMadeAndTakeTheirDefaults)
{
    const API_Element h1 = Get(Id("H-1"));
    EXPECT_EQ(h1.hotspot.pos.x, 1.0);
    EXPECT_EQ(h1.hotspot.pos.y, 2.0);
    EXPECT_EQ(h1.hotspot.pen, 7);
    EXPECT_EQ(h1.header.layer, 1);

    // The type is all the host needs to pick the defaults; no memo is asked for.
    API_Element defaults;
    defaults.header.type = API_HotspotID;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&defaults, nullptr), NoError);
    EXPECT_EQ(defaults.hotspot.pen, 12);
    EXPECT_EQ(defaults.header.layer, 2);

    API_Element made = defaults;
    // The default layer 2 is locked, as the cases below show, so a hotspot made from the defaults
    // has to move to layer 1 before it can be created.
    made.header.layer = 1;
    made.hotspot.pos = {4.0, 5.0};
    EXPECT_EQ(ACAPI_Element_Create(&made, nullptr), APIERR_NEEDSUNDOSCOPE);

    struct Case {
        API_AttributeIndex layer;
        short pen;
        GSErrCode err;
    };
    // Each row breaks one rule: pens 0 and 256 lie just outside 1 to 255, layer 2 is locked, and
    // layer 9 does not exist. The last two use the valid pen 12, so only the layer can be at
    // fault.
    const Case cases[] = {
        {1, 0, APIERR_BADPARS},      {1, 256, APIERR_BADPARS}, {2, 12, APIERR_LAYER_LOCKED},
        {9, 12, APIERR_BADINDEX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pen);
        // A copy for each case, so one case's bad values never reach the next or the successful
        // creation below.
        API_Element refused = made;
        refused.header.layer = c.layer;
        refused.hotspot.pen = c.pen;
        EXPECT_EQ(InStep([&] { return ACAPI_Element_Create(&refused, nullptr); }), c.err);
    }
    GS::Array<API_Guid> hotspots;
    ASSERT_EQ(ACAPI_Element_GetElemList(API_HotspotID, &hotspots), NoError);
    // None of the refused hotspots was added.
    EXPECT_EQ(hotspots, GS::Array<API_Guid>({Id("H-1")}));

    // Made on the layout that is current: listed there, not on the floor plan.
    GS::Array<API_DatabaseUnId> layouts;
    ASSERT_EQ(ACAPI_Database_GetDatabasesOfKind(0x474C4449 /* GLDI */, &layouts), NoError);
    API_DatabaseInfo layout;
    layout.typeID = APIWind_LayoutID;
    layout.databaseUnId = layouts[0];
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&layout), NoError);
    // The highest pen accepted, next to the refused 256.
    made.hotspot.pen = 255;
    // Creation writes the new guid into the record, and the reads below rely on it.
    ASSERT_EQ(InStep([&] { return ACAPI_Element_Create(&made, nullptr); }), NoError);
    const API_Element stored = Get(made.header.guid);
    EXPECT_EQ(stored.header.type.typeID, API_HotspotID);
    EXPECT_EQ(stored.hotspot.pos.x, 4.0);
    EXPECT_EQ(stored.hotspot.pos.y, 5.0);
    EXPECT_EQ(stored.hotspot.pen, 255);
    ASSERT_EQ(ACAPI_Element_GetElemList(API_HotspotID, &hotspots), NoError);
    // H-1 is absent because the list follows the current database, which is now the layout.
    EXPECT_EQ(hotspots, GS::Array<API_Guid>({made.header.guid}));
}

TEST_F(HostDrawingServicesTest, DrawingsAreReadAndChangedByMask)
{
    const API_DrawingType fromFile{0.02, {0.5, 0.25}, true, false};
    ExpectDrawing("D-1", fromFile);
    // D-2 gives no values of its own in the file, so it reads like a freshly constructed record.
    ExpectDrawing("D-2", API_DrawingType());

    API_Element changed = Get(Id("D-1"));
    // The new values differ from the file's in each field, so anything the mask lets through
    // becomes visible.
    changed.drawing = {0.5, {7.0, 8.0}, false, true};
    // Despite its name it leaves out the ratio, which can't be written; withRatio adds that bit
    // below.
    API_ElementMask all;
    ACAPI_ELEMENT_MASK_SET(all, API_DrawingType, pos);
    ACAPI_ELEMENT_MASK_SET(all, API_DrawingType, useOwnOrigoAsAnchor);
    ACAPI_ELEMENT_MASK_SET(all, API_DrawingType, isCutWithFrame);
    API_ElementMask withRatio = all;
    ACAPI_ELEMENT_MASK_SET(withRatio, API_DrawingType, ratio);

    EXPECT_EQ(ACAPI_Element_Change(&changed, &all, nullptr, 0, true), APIERR_NEEDSUNDOSCOPE);
    // A mask that includes the ratio is refused as a whole, not trimmed to the fields that could
    // be written.
    EXPECT_EQ(InStep([&] { return ACAPI_Element_Change(&changed, &withRatio, nullptr, 0, true); }), APIERR_BADPARS);
    // A step that fails after its write is rolled back.
    EXPECT_EQ(InStep([&] {
                  // The write itself succeeds; the error returned after it is what makes the
                  // command undo it.
                  EXPECT_EQ(ACAPI_Element_Change(&changed, &all, nullptr, 0, true), NoError);
                  return APIERR_GENERAL;
              }),
              APIERR_GENERAL);
    ExpectDrawing("D-1", fromFile);

    ASSERT_EQ(InStep([&] { return ACAPI_Element_Change(&changed, &all, nullptr, 0, true); }), NoError);
    // The ratio is still 0.02: the record carried 0.5, but its bit was not in the mask.
    ExpectDrawing("D-1", {0.02, {7.0, 8.0}, false, true});
}

TEST_F(HostDrawingServicesTest, DrawingLinksAreFilledAndDisposed)
{
    struct Case {
        const char* drawing;
        UInt8 flags;
        const char* viewId;
        const char* viewName;
    };
    // The escapes are the UTF-8 bytes of the letter Ä. D-2 has no link data in the file and must
    // give zero flags and empty texts.
    for (const Case& c : {Case{"D-1", 3, "S-01", "Schnitt \xC3\x84-\xC3\x84"}, Case{"D-2", 0, "", ""}}) {
        SCOPED_TRACE(c.drawing);
        API_DrawingLinkInfo info;
        // Filled with 'x' and no terminator, so the empty name of D-2 compares equal only if the
        // host really writes the terminator.
        std::memset(info.viewPointName, 'x', sizeof info.viewPointName);
        ASSERT_EQ(ACAPI_Database_GetDrawingLink(Id(c.drawing), &info), NoError);
        EXPECT_EQ(info.linkTypeID, 1);
        EXPECT_EQ(info.linkFlags, c.flags);
        EXPECT_STREQ(info.viewPointId, c.viewId);
        EXPECT_STREQ(info.viewPointName, c.viewName);
        // The path is allocated even when it is empty, so a successful call always has to be
        // followed by the dispose call, which frees it and resets the pointer.
        ASSERT_NE(info.linkPath, nullptr);
        EXPECT_TRUE(info.linkPath->IsEmpty());
        EXPECT_EQ(ACAPI_Database_DisposeDrawingLink(&info), NoError);
        EXPECT_EQ(info.linkPath, nullptr);
    }
    API_DrawingLinkInfo info;
    EXPECT_EQ(ACAPI_Database_GetDrawingLink(APIGuidFromString("00000000-0000-4000-8000-0000000000ff"), &info),
              APIERR_BADID);
    // H-1 exists but is no drawing, hence another code than for the unknown guid. After both
    // failures the path is still null and there is nothing to dispose.
    EXPECT_EQ(ACAPI_Database_GetDrawingLink(Id("H-1"), &info), APIERR_BADELEMENTTYPE);
    EXPECT_EQ(info.linkPath, nullptr);
}

TEST_F(HostDrawingServicesTest, ARailingsPolygonIsItsReferenceLine)
{
    struct Case {
        const char* railing;
        UInt64 mask;
        GS::Array<API_Coord> coords;
        GS::Array<Int32> pends;
    };
    // Coordinates count from 1, with slot 0 as a placeholder. The three points of the line take
    // indices 1 to 3, and pends {0, 3} says the contour ends at 3. No first point is repeated, as
    // the line is open. R-1 gives nothing when the mask asks for another list, and R-2 has no line
    // to give.
    const Case cases[] = {
        {"R-1", APIMemoMask_Polygon, {{0, 0}, {0, 0}, {3, 0}, {3, 2}}, {0, 3}},
        {"R-1", APIMemoMask_AddPars, {}, {}},
        {"R-2", APIMemoMask_All, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.railing);
        API_ElementMemo memo;
        ASSERT_EQ(ACAPI_Element_GetMemo(Id(c.railing), &memo, c.mask), NoError);
        ASSERT_EQ(memo.coords.GetSize(), c.coords.GetSize());
        // Slot 0 is not compared. With an empty list the loop does not run at all.
        for (UIndex i = 1; i < c.coords.GetSize(); ++i) {
            EXPECT_EQ(memo.coords[i].x, c.coords[i].x) << i;
            EXPECT_EQ(memo.coords[i].y, c.coords[i].y) << i;
        }
        EXPECT_EQ(memo.pends, c.pends);
    }
}

TEST_F(HostDrawingServicesTest, AMorphsTransformationLeavesItsBodyInItsOwnCoordinates)
{
    // Three rows of four numbers, the last of each being the shift: a quarter turn about z, then a
    // move by (5, 6, 0.5). It would take the vertex (1, 0, 0) to (5, 7, 0.5), yet the body below
    // must still give (1, 0).
    const double expected[12] = {0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 0.5};
    const API_Element morph = Get(Id("M-1"));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(morph.morph.tranmat.tmx[i], expected[i]) << i;
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("M-1"), &memo, APIMemoMask_MorphBody), NoError);
    ASSERT_NE(memo.morphBody, nullptr);
    ASSERT_EQ(memo.morphBody->GetVertexCount(), 2u);
    EXPECT_EQ(memo.morphBody->GetConstVertex(1).x, 1.0);
    EXPECT_EQ(memo.morphBody->GetConstVertex(1).y, 0.0);
}

TEST_F(HostDrawingServicesTest, TheMemoGivesTheIdTextWhenAskedAndPresent)
{
    struct Case {
        API_Guid element;
        UInt64 mask;
        const char* text;  // nullptr: no text
    };
    // The text needs both its bit in the mask and an ID on the element. H-1 loses it under another
    // mask, and the wall without ID has none even when all is asked for.
    const Case cases[] = {
        {Id("H-1"), APIMemoMask_All, "H-1"},
        {Id("H-1"), APIMemoMask_ElemInfoString, "H-1"},
        {Id("H-1"), APIMemoMask_Polygon, nullptr},
        {NoIdWall, APIMemoMask_All, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        API_ElementMemo memo;
        ASSERT_EQ(ACAPI_Element_GetMemo(c.element, &memo, c.mask), NoError);
        if (c.text == nullptr) {
            EXPECT_EQ(memo.elemInfoString, nullptr);
            // There is no string to compare, and the checks below would dereference a null
            // pointer.
            continue;
        }
        ASSERT_NE(memo.elemInfoString, nullptr);
        EXPECT_EQ(*memo.elemInfoString, GS::UniString(c.text));
    }
}

TEST_F(HostDrawingServicesTest, ZoomLogsTheBoxOrAll)
{
    const API_Box box{0.0, 0.0, 2.0, 1.0};
    // A box without width or height is accepted; only a minimum above its maximum is refused. The
    // inverted boxes break this once in x, 2 against 1, and once in y.
    const API_Box flat{1.0, 1.0, 1.0, 1.0};
    const API_Box inverted[] = {{2.0, 0.0, 1.0, 1.0}, {0.0, 2.0, 1.0, 1.0}};
    Host::ClearNavigationLog();
    EXPECT_EQ(ACAPI_View_Zoom(), NoError);
    EXPECT_EQ(ACAPI_View_Zoom(&box), NoError);
    EXPECT_EQ(ACAPI_View_Zoom(&flat), NoError);
    for (const API_Box& bad : inverted) EXPECT_EQ(ACAPI_View_Zoom(&bad), APIERR_BADPARS);
    Host::FailHostCall("ACAPI_View_Zoom", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_View_Zoom(), APIERR_GENERAL);
    // Six calls leave three entries: the two inverted boxes and the call made to fail are not
    // logged.
    EXPECT_EQ(Host::GetNavigationLog(), std::vector<std::string>({"zoom all", "zoom box", "zoom box"}));
}

TEST_F(HostDrawingServicesTest, TheFileRoundTripsAndRefusesBadValues)
{
    const Host::Model::Project loaded = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    LoadText(written, "written.json");
    EXPECT_TRUE(Host::GetProject() == loaded);
    EXPECT_EQ(Host::SaveProjectText(), written);
    // The round trip alone would also pass if reading and writing both dropped a key, so the
    // written text is searched for the keys themselves.
    for (const char* key : {"\"pen\": 7", "\"pen\": 12", "\"tranmat\"", "\"referenceLine\"", "\"ratio\": 0.02",
                            "\"viewId\": \"S-01\""})
        EXPECT_NE(written.find(key), std::string::npos) << key;
    // D-2 keeps its defaults: no drawing or link object of its own.
    EXPECT_EQ(written.find("\"drawing\""), written.rfind("\"drawing\""));
    EXPECT_EQ(written.find("\"link\""), written.rfind("\"link\""));

    struct Case {
        const char* element;
        const char* path;
    };
    const std::string longText(256, 'a');
    // Must outlive the table below, which keeps only a pointer to its characters.
    const std::string longView = R"({"type": "Drawing", "link": {"viewName": ")" + longText + "\"}}";
    // A key is refused on the wrong type (pen and referenceLine on a wall), out of range, or with
    // too few entries: one point is no line and three numbers are no transformation. An unknown
    // key such as "scale" is reported at the object that holds it.
    const Case cases[] = {
        {R"({"type": "Wall", "pen": 2})", "$.elements[0].pen"},
        {R"({"type": "Hotspot", "pen": 0})", "$.elements[0].pen"},
        {R"({"type": "Drawing", "drawing": {"ratio": 0}})", "$.elements[0].drawing.ratio"},
        {R"({"type": "Drawing", "drawing": {"scale": 1}})", "$.elements[0].drawing"},
        {R"({"type": "Drawing", "link": {"flags": 256}})", "$.elements[0].link.flags"},
        {longView.c_str(), "$.elements[0].link.viewName"},
        {R"({"type": "Wall", "referenceLine": [[0, 0], [1, 0]]})", "$.elements[0].referenceLine"},
        {R"({"type": "Railing", "referenceLine": [[0, 0]]})", "$.elements[0].referenceLine"},
        {R"({"type": "Morph", "morph": {"tranmat": [1, 0, 0]}})", "$.elements[0].morph.tranmat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(std::string(R"({"elements": [)") + c.element + "]}", "d.json", &error));
        EXPECT_EQ(error.rfind(std::string("d.json: ") + c.path, 0), 0u) << error;
    }
}

}  // namespace
