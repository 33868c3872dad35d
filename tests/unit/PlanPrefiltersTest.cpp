// The plan-box pre-filters of the passes over pairs (slabs and zones, meshes and zones, walls and
// rooms, floor edge strips across rooms) skip only pairs that cannot interact: the box index
// finds what a plain scan finds, and a run gives the same rooms with the pre-filters on and off
// on rooms that touch, nearly touch and stand just apart.
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "ElementsReadWrite.hpp"
#include "roombook/calculate/FinishCalculation.hpp"
#include "roombook/calculate/FloorEdgeStrips.hpp"
#include "roombook/calculate/SurfaceReading.hpp"
#include "roombook/collect/FinishLinks.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/collect/RoomCollection.hpp"
#include "roombook/materials/FinishFavorites.hpp"
#include "roombook/records/PlanBoxes.hpp"

namespace {

using namespace Roombook;

// These feed the cases with coordinates, margins and angles that are not finite. Such a box cannot
// be measured and has to count as meeting everything, since skipping its pair could lose a real
// contact.
const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The vertices run from (x0, y0) along the bottom edge first, so edge 0 is the bottom one; the arc
// test relies on that. The coordinates are passed on unchecked, which lets a case put a NaN into a
// vertex.
Geometry::Polygon2D Rectangle(double x0, double y0, double x1, double y1)
{
    Geometry::Polygon2D polygon;
    polygon.contours.Push(Geometry::Contour2D{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}});
    return polygon;
}

TEST(PlanBoxTest, BoxesMeetWhenTheyTouchAndUnmeasuredBoxesMeetEverything)
{
    const PlanBox unit = PlanBox_FromBox({0, 0, 1, 1});
    struct Case {
        const char* name;
        PlanBox other;
        bool meets;
    };
    // Bounds are inclusive, so a shared edge or corner counts as meeting. A box given with its
    // corners swapped is treated as unmeasured and meets everything, while a segment may run in
    // either direction: (6, 6) to (5, 5) is still measured and found to be far away.
    const Case cases[] = {
        {"overlapping", PlanBox_FromBox({0.5, 0.5, 2, 2}), true},
        {"touching at an edge", PlanBox_FromBox({1, 0, 2, 1}), true},
        {"touching at a corner", PlanBox_FromBox({1, 1, 2, 2}), true},
        {"just apart", PlanBox_FromBox({1.000001, 0, 2, 1}), false},
        {"just apart, grown by the gap", PlanBox_Grown(PlanBox_FromBox({1.000001, 0, 2, 1}), 1e-6), true},
        {"apart in y only", PlanBox_FromBox({0, 2, 1, 3}), false},
        {"inside", PlanBox_FromBox({0.2, 0.2, 0.3, 0.3}), true},
        {"a coordinate not finite", PlanBox_FromBox({NaN, 5, 6, 6}), true},
        {"an infinite coordinate", PlanBox_FromBox({5, 5, Inf, 6}), true},
        {"inverted", PlanBox_FromBox({6, 6, 5, 5}), true},
        {"grown by a margin not finite", PlanBox_Grown(PlanBox_FromBox({5, 5, 6, 6}), Inf), true},
        {"grown by a negative margin", PlanBox_Grown(PlanBox_FromBox({5, 5, 6, 6}), -1), true},
        {"a polygon without vertices", PlanBox_OfPolygon(Geometry::Polygon2D{}), true},
        {"a far polygon with a vertex not finite", PlanBox_OfPolygon(Rectangle(5, 5, NaN, 6)), true},
        {"a far polygon", PlanBox_OfPolygon(Rectangle(5, 5, 6, 6)), false},
        {"a far segment", PlanBox_OfSegment(6, 6, 5, 5), false},
        {"a segment ending on the box", PlanBox_OfSegment(3, 3, 1, 1), true},
        {"a far segment with an end not finite", PlanBox_OfSegment(5, 5, 6, NaN), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanBox_Meets(unit, c.other), c.meets);
        // Meeting has to be symmetric, as callers may pass the two boxes in either order.
        EXPECT_EQ(PlanBox_Meets(c.other, unit), c.meets);
    }
}

TEST(PlanBoxTest, AnArcBulgingOutOfTheVerticesCountsInThePolygonsBox)
{
    // A half circle over the chord from (0, 0) to (2, 0) reaches down to y = -1.
    Geometry::Polygon2D polygon = Rectangle(0, 0, 2, 1);
    polygon.contours[0].arcs.Push(Geometry::ContourArc{0, Pi});
    const PlanBox box = PlanBox_OfPolygon(polygon);
    // Checked first because an unbounded box meets everything, and the PlanBox_Meets check below
    // would then pass without showing anything about the arc.
    ASSERT_TRUE(box.bounded);
    EXPECT_LT(box.yMin, -0.99);
    // This box lies wholly below the vertices, whose lowest y is 0. A box measured from the
    // vertices alone would miss it.
    EXPECT_TRUE(PlanBox_Meets(box, PlanBox_FromBox({0.9, -0.98, 1.1, -0.9})));

    // A bulge that cannot be computed makes the whole box unbounded, although all four vertices
    // are finite.
    polygon.contours[0].arcs[0].arcAngle = NaN;
    EXPECT_FALSE(PlanBox_OfPolygon(polygon).bounded);
}

// The index finds, for any query, exactly what a scan of every box finds: boxes of mixed sizes,
// points, long thin boxes crossing many cells, unbounded and far-off boxes.
TEST(PlanBoxTest, TheIndexFindsWhatAScanFinds)
{
    // The fixed seed repeats the same boxes and queries on each run with the same standard
    // library, so a failure can be reproduced.
    std::mt19937 random(40);
    std::uniform_real_distribution<double> position(-50.0, 50.0);
    std::uniform_real_distribution<double> size(0.0, 3.0);
    std::vector<PlanBox> boxes;
    for (int i = 0; i < 400; ++i) {
        const double x = position(random);
        const double y = position(random);
        // Of the 400 boxes, each special kind gets 40 and the ordinary ones get 240. The far-off
        // kind reaches about 5e13 in x, which a grid laid evenly over the whole extent would
        // handle badly.
        switch (i % 10) {
            case 0: boxes.push_back(PlanBox()); break;
            case 1: boxes.push_back(PlanBox_FromBox({x, y, x, y})); break;
            case 2: boxes.push_back(PlanBox_FromBox({-60, y, 60, y + 0.1})); break;
            case 3: boxes.push_back(PlanBox_FromBox({x * 1e12, y, x * 1e12 + 1, y + 1})); break;
            default: boxes.push_back(PlanBox_FromBox({x, y, x + size(random), y + size(random)})); break;
        }
    }
    const PlanBoxIndex index = PlanBoxIndex_Build(boxes);
    // The two fixed queries are the extremes: an unbounded one, and one wide enough to cover even
    // the far-off boxes.
    std::vector<PlanBox> queries = {PlanBox(), PlanBox_FromBox({-1e15, -1e15, 1e15, 1e15})};
    for (int i = 0; i < 300; ++i) {
        const double x = position(random);
        const double y = position(random);
        // A third of the queries are points. Of the rest, every seventh value of i stretches the
        // size by 20, up to 60 wide, so that it spans many boxes.
        const double w = i % 3 == 0 ? 0.0 : size(random) * (i % 7 == 0 ? 20.0 : 1.0);
        queries.push_back(PlanBox_FromBox({x, y, x + w, y + w}));
    }
    for (const PlanBox& query : queries) {
        std::vector<UIndex> scanned;
        for (UIndex i = 0; i < boxes.size(); ++i)
            if (PlanBox_Meets(boxes[i], query)) scanned.push_back(i);
        // Whole vectors are compared, so the index must return each hit once and in ascending
        // order, as the scan does.
        ASSERT_EQ(PlanBoxIndex_Find(index, query), scanned) << query.xMin << " " << query.yMin;
    }
    // An index built from no boxes must still answer a query, with an empty result.
    EXPECT_TRUE(PlanBoxIndex_Find(PlanBoxIndex_Build({}), PlanBox_FromBox({0, 0, 1, 1})).empty());
}

class PlanPrefiltersTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("plan_prefilters.json");
    }

    // The run up to its calculation and the strips across rooms, as a text naming every
    // element by its ID: each zone's slabs and meshes, then each room's pieces.
    std::string Run(bool prefilters)
    {
        const GS::Array<API_Guid> zones = ZoneList();
        RoomBookContext context;
        // The context carries the switch to the passes that receive it.
        // FloorEdgeStrips_Deduplicate gets only the rooms, so it takes the same flag as an
        // argument further down.
        context.planPrefilters = prefilters;
        GS::Array<API_Guid> list = zones;
        Int32 counter = 0;
        // The steps build on each other through the context: zones, then rooms, then elements,
        // then surfaces. Failures use EXPECT because a fatal ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(RoomBook_PrepareZones(context, list));
        EXPECT_TRUE(RoomBook_CollectRooms(list, context, "Collect", counter));
        EXPECT_TRUE(RoomBook_CollectElements(context, "Elements", counter));
        EXPECT_TRUE(RoomSurfaces_ReadWallsAndProfiles(context, list));
        OpeningParamMap openingMap;
        ZoneParamMap zoneMap;
        ReadParamMap_BuildOpening(openingMap);
        ReadParamMap_BuildZone(zoneMap);
        // Needs both parameter maps filled, and has to come before the read below, which takes its
        // work from context.requests.
        RoomBook_BuildReadRequests(context, openingMap, zoneMap);
        CompositesByElement composites;
        ListDataByElement listData;
        ParamHelpers::ElementsReadWithComponents(context.requests, composites, listData, true, false);
        MatarialToFavorite_Collect(context.favorites);
        bool hasExisting = false;
        GS::HashTable<API_Guid, bool> refused;
        FinishLinks_ReadZoneFinishes(context.existingFinishes, list, context.classItems, context.classMap,
                                     hasExisting, refused, context.readCache);
        GS::UniString title;
        EXPECT_TRUE(RoomBook_CalcFinishing(context, openingMap, zoneMap, composites, hasExisting, title, counter));
        FloorEdgeStrips_Deduplicate(context.rooms, prefilters);

        // Report lines are part of the compared text, so a message given in only one of the two
        // runs fails the test too. Clearing them keeps this run's messages out of the next run's
        // text.
        std::string text = Host::GetReportText();
        Host::ClearReport();
        // Walks the fixed list of IDs rather than the hash tables, so the order of the text does
        // not depend on how the tables store their entries. A zone without an entry leaves its
        // label with nothing after it.
        for (const char* zone : ZoneIds) {
            text += std::string("\n") + zone + " slabs:";
            if (const GS::Array<API_Guid>* slabs = context.zoneSlabs.GetPtr(Id(zone)))
                for (const API_Guid& slab : *slabs) text += " " + NameOf(slab);
            text += " meshes:";
            if (const GS::Array<MeshFloorSource>* meshes = context.meshFloorSources.GetPtr(Id(zone)))
                for (const MeshFloorSource& mesh : *meshes) text += " " + NameOf(mesh.elementGuid);
            if (const OtdRoom* room = context.rooms.GetPtr(Id(zone))) text += RoomText(*room);
        }
        return text;
    }

    static constexpr const char* ZoneIds[] = {"Z-A", "Z-B", "Z-C", "Z-D", "Z-E"};

    GS::Array<API_Guid> ZoneList()
    {
        GS::Array<API_Guid> zones;
        for (const char* zone : ZoneIds) zones.Push(Id(zone));
        return zones;
    }

    // Finds the name by trying each listed ID. An element missing from the list prints as "?", so
    // an ID added to the model belongs here as well. The check that W-FAR is absent would prove
    // nothing if W-FAR were not listed.
    std::string NameOf(const API_Guid& guid)
    {
        for (const char* name : {"W-AS", "W-AW", "W-AB", "W-NEAR", "W-EDGE", "W-FAR", "S-AB", "S-C", "S-SLIVER",
                                 "S-CEIL", "M-D", "M-TOUCH", "Z-A", "Z-B", "Z-C", "Z-D", "Z-E"})
            if (Id(name) == guid) return name;
        return guid == APINULLGuid ? "-" : "?";
    }

    // Nine significant digits keep 8.0000005 apart from 8, which the strip checks depend on.
    // Smaller differences do not show in the text and so do not fail the comparison.
    static std::string Numbers(std::initializer_list<double> values)
    {
        std::string text;
        char buffer[32];
        for (const double value : values) {
            std::snprintf(buffer, sizeof(buffer), " %.9g", value);
            text += buffer;
        }
        return text;
    }

    // Writes geometry in the order the rooms store it, so a changed order counts as a difference
    // just as a changed coordinate does. Openings enter by their number only. For a slab, the
    // level and area come before the vertices: "2.7 11.7 " is level 2.7 with area 11.7, and the
    // closing space keeps it from matching 11.76.
    std::string RoomText(const OtdRoom& room)
    {
        std::string text;
        for (const OtdWall& w : room.walls)
            text += "\n  wall " + NameOf(w.draw.baseGuid) + Numbers({w.x0, w.y0, w.z0, w.x1, w.y1, w.z1, w.height}) +
                    " openings " + std::to_string(w.openings.GetSize());
        for (const OtdSlab& s : room.slabs) {
            text += "\n  slab " + NameOf(s.draw.baseGuid) + " type " + std::to_string(s.draw.typeOtd) +
                    Numbers({s.level, Geometry::GetArea(s.polygon)}) + (s.enabled ? "" : " disabled");
            for (const Geometry::Contour2D& contour : s.polygon.contours)
                for (const Geometry::Point2D& p : contour.vertices) text += Numbers({p.x, p.y});
        }
        // Both arrays hold the same type, so the array's address decides which label a piece gets.
        for (const GS::Array<OtdBeam>* beams : {&room.skirtings, &room.floorEdgeStrips})
            for (const OtdBeam& b : *beams)
                text += std::string(beams == &room.skirtings ? "\n  skirting " : "\n  strip ") +
                        NameOf(b.draw.baseGuid) + Numbers({b.x0, b.y0, b.z0, b.x1, b.y1, b.z1});
        return text;
    }
};

TEST_F(PlanPrefiltersTest, ARunGivesTheSameRoomsWithThePrefiltersOnAndOff)
{
    UpdatePropertyCache();
    // Drops what was reported before the first run, so both texts start from an empty report.
    Host::ClearReport();
    const std::string on = Run(true);
    const std::string off = Run(false);
    // Equality alone would also hold if both runs lost the same contact, so the checks below name
    // pieces that must be there and pieces that must not.
    EXPECT_EQ(on, off);

    // What the boxes had to let through: a slab shared by touching zones and one overlapping a
    // corner by a sliver; no mesh for an edge contact; walls cutting the ceilings they stand
    // under, one from a reference line outside the ceiling; a strip taken out by another room's
    // strip 5e-7 off its line.
    for (const char* part : {"Z-A slabs: S-AB S-CEIL meshes:\n", "Z-B slabs: S-AB S-CEIL meshes:\n",
                             "Z-C slabs: S-C S-SLIVER S-CEIL meshes:\n", "Z-D slabs: S-CEIL meshes: M-D\n",
                             "Z-E slabs: S-SLIVER S-CEIL meshes:\n", "slab S-CEIL type 9 2.7 11.7 ",
                             "slab S-CEIL type 9 2.7 11.6 ", "slab S-CEIL type 9 2.7 11.76 ",
                             "strip S-AB 4 0 0 4 3 0"})
        EXPECT_NE(on.find(part), std::string::npos) << part;
    // The first strip is the kept one at x = 4 walked the other way, so only one of the two may
    // remain. The second lies 5e-7 beyond x = 8 and must go as well.
    for (const char* part : {"strip S-AB 4 3 0 4 0 0", "strip S-C 8.0000005 3 0 8.0000005 0 0", "W-FAR"})
        EXPECT_EQ(on.find(part), std::string::npos) << part;
}

}  // namespace
