// An element's layers from its basic, composite or profile structure, filed under every
// material request, and the merging of equal layers.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "MaterialLayers.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

using Layers = GS::Array<ParamValueComposite>;

using TestHost::Occurrences;

// A material request as the rule parser leaves it.
ParamValue MaterialRequest(const char* key, Int16 layerCount, const char* templ = "{@material:n}")
{
    ParamValue value;
    value.rawName = key;
    value.name = key;
    value.fromMaterial = true;
    value.layerCount = layerCount;
    // A negative count asks for all layers. A count of 0, as for a plain {@material:n}, is not a
    // layer request and gets no composite entry.
    value.allLayers = layerCount < 0;
    // The template text ends up as the name of the composite entry made for this request.
    value.val.uniStringValue = templ;
    return value;
}

// A profile drawing built item by item.
struct Drawing {
    // Items keep the order in which they are added, which matters when two pieces lie equally far
    // from the starting point.
    ProfileVectorImage image;

    // Each adding method returns the drawing itself so that calls can be chained. A line's pen
    // number links it to the request with the same layer count.
    Drawing& Line(Int32 pen, Geometry::Point2D a, Geometry::Point2D b)
    {
        ProfileVectorImageItem item;
        item.item_Typ = SyEnumType::SyLine;
        item.line = {pen, a, b};
        image.items.Push(item);
        return *this;
    }
    Drawing& Circle(Int32 pen, Geometry::Point2D centre)
    {
        ProfileVectorImageItem item;
        item.item_Typ = SyEnumType::SyArc;
        // A full circle of radius 0.1, from angle 0 to two pi. The ordering tests measure from its
        // centre.
        item.arc = {pen, centre, 0.1, 0.0, 6.283185307179586};
        image.items.Push(item);
        return *this;
    }
    // Adds one rectangular fill, its corners listed anticlockwise from (x1, y1) when x1 < x2 and
    // y1 < y2. The core flag decides between structure type 2 and 0 in the layers read back.
    Drawing& Rect(API_AttributeIndex material, double x1, double y1, double x2, double y2, bool core = false)
    {
        ProfileVectorImageItem item;
        item.item_Typ = SyEnumType::SyHatch;
        item.hatch.buildMatIdx = material;
        item.hatch.profileItem.core = core;
        Geometry::Polygon2D polygon;
        polygon.contours.Push({{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, {}});
        item.hatch.contours = Geometry::ConvertPolygon2DToPolygon2DData(polygon);
        image.items.Push(item);
        return *this;
    }
};

// Tests either fill an API_Element by hand, or put a model element into the host project with
// AddElement and fetch it with Record. Read then runs the whole choice by element type and
// structure, while ReadProfile goes straight to the profile cutting with a drawing made in memory.
class MaterialLayersTest : public TestHost::AddOnTest {
protected:
    static API_Guid AddElement(API_ElemTypeID type, const std::function<void(Host::Model::Element&)>& setup = {})
    {
        Host::Model::Project& project = Host::GetProject();
        Host::Model::Element element;
        element.guid = Host::Model::NewGuid(project);
        element.type = type;
        // Runs before the element is stored, with its GUID and type already set, so the callback
        // works on the local element and the project receives the finished one.
        if (setup) setup(element);
        project.elements.Add(element.guid, element);
        return element.guid;
    }

    // Fetches the element through the host API from its GUID alone, so the record holds what the
    // host derives from the model, such as the segment count.
    static API_Element Record(const API_Guid& guid)
    {
        API_Element element;
        element.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
        return element;
    }

    // Holds everything one read gives back. allLayers goes in as a request and may come out
    // changed.
    struct Result {
        bool ok = false;
        ParamDict params;
        ParamCompositeTable composites;
        bool allLayers = false;

        // Returns a reference into this result. When it is called on a temporary Result, the
        // layers must be copied in the same statement.
        const Layers& LayersOf(const char* key) const
        {
            EXPECT_TRUE(composites.ContainsKey(key)) << key;
            return composites.Get(key).layers;
        }
    };

    // The parameters are taken by value because Components writes into them; the updated set is
    // returned in the result. Without requests the read falls back to one default entry.
    static Result Read(const API_Element& element, ParamDict params = {}, bool allLayers = false)
    {
        Result result;
        result.params = std::move(params);
        result.allLayers = allLayers;
        ParamDict paramsAdd;
        result.ok = ParamHelpers::Components(element, result.params, paramsAdd, result.composites, result.allLayers);
        return result;
    }

    // Makes one empty entry per count, so {20, 5} gives the keys "{@material:layers,20}" and
    // "{@material:layers,5}". The count is also the pen whose line aims the cut for that entry.
    static Result ReadProfile(const Drawing& drawing, std::initializer_list<Int16> counts, double width = 0.0,
                              double length = 0.0)
    {
        Result result;
        for (const Int16 count : counts) {
            ParamComposite composite;
            composite.layerCount = count;
            result.composites.Add(GS::UniString::Printf("{@material:layers,%d}", count), composite);
        }
        ParamDict paramsAdd;
        result.ok = ComponentsProfileStructure(drawing.image, result.params, result.composites, paramsAdd, width,
                                               length, result.allLayers);
        return result;
    }
};

TEST_F(MaterialLayersTest, BasicWallGetsTheDefaultEntryOrItsRequests)
{
    API_Element wall;
    wall.header.type = API_WallID;
    wall.header.guid = APIGuidFromString("6A1F9C2E-0000-4000-8000-000000000001");
    wall.wall.buildingMaterial = 7;
    wall.wall.thickness = 0.25;
    wall.wall.height = 3.0;
    // The wall starts at the origin, so its length is the root of 3 * 3 + 4 * 4, which is 5.
    wall.wall.endC = {3.0, 4.0};

    const Result plain = Read(wall);
    ASSERT_TRUE(plain.ok);
    ASSERT_EQ(plain.composites.GetSize(), 1u);
    // With no request given, the layers are filed under the key for count 20.
    const ParamComposite& entry = plain.composites.Get("{@material:layers,20}");
    EXPECT_EQ(entry.layerCount, 20);
    EXPECT_TRUE(entry.name.IsEmpty());
    EXPECT_EQ(entry.elemType, API_WallID);
    EXPECT_EQ(entry.elemGuid, wall.header.guid);
    ASSERT_EQ(entry.layers.GetSize(), 1u);
    const ParamValueComposite& layer = entry.layers[0];
    EXPECT_EQ(layer.index, 7);
    EXPECT_DOUBLE_EQ(layer.thickness, 0.25);
    EXPECT_DOUBLE_EQ(layer.minThickness, 0.0);
    EXPECT_EQ(layer.structureType, 2);
    EXPECT_EQ(layer.number, 1);
    // For a wall the layer's width is the wall height, and its length is the length of the
    // reference line.
    EXPECT_DOUBLE_EQ(layer.width, 3.0);
    EXPECT_DOUBLE_EQ(layer.length, 5.0);

    ParamDict params;
    params.Add("{@material:layers_inv,3}", MaterialRequest("{@material:layers_inv,3}", 3, "{@material:n};"));
    // The second request has count 0. It must get no entry of its own, but it is still given the
    // element type.
    params.Add("{@material:n}", MaterialRequest("{@material:n}", 0));
    const Result asked = Read(wall, params);
    ASSERT_TRUE(asked.ok);
    ASSERT_EQ(asked.composites.GetSize(), 1u) << "only layer requests get entries";
    const ParamComposite& request = asked.composites.Get("{@material:layers_inv,3}");
    EXPECT_EQ(request.name, "{@material:n};");
    EXPECT_EQ(request.layerCount, 3);
    EXPECT_EQ(request.layers.GetSize(), 1u);
    EXPECT_EQ(asked.params.Get("{@material:n}").elemType, API_WallID);
}

TEST_F(MaterialLayersTest, ElementsWithoutLayersAndObjectsAndMorphsOnlyForAllLayers)
{
    API_Element zone;
    zone.header.type = API_ZoneID;
    // A zone has no layers to read, so the call fails without the all-layers request being
    // involved.
    EXPECT_FALSE(Read(zone).ok);

    API_Element object;
    object.header.type = API_ObjectID;
    EXPECT_FALSE(Read(object).ok);
    const Result objectAll = Read(object, {}, true);
    EXPECT_TRUE(objectAll.ok);
    // An object asked for all layers succeeds with an empty entry, so success alone does not
    // promise a layer.
    EXPECT_TRUE(objectAll.LayersOf("{@material:layers,20}").IsEmpty());

    API_Element morph;
    morph.header.type = API_MorphID;
    morph.morph.buildingMaterial = 9;
    EXPECT_FALSE(Read(morph).ok);
    const Result morphAll = Read(morph, {}, true);
    ASSERT_TRUE(morphAll.ok);
    const Layers& layers = morphAll.LayersOf("{@material:layers,20}");
    ASSERT_EQ(layers.GetSize(), 1u);
    EXPECT_EQ(layers[0].index, 9);
    // A morph gives only its material; thickness and structure type stay 0.
    EXPECT_DOUBLE_EQ(layers[0].thickness, 0.0);
    EXPECT_EQ(layers[0].structureType, 0);
    EXPECT_EQ(layers[0].number, 1);
}

TEST_F(MaterialLayersTest, MultisegmentColumnsAndBeamsAreReportedOnce)
{
    const API_Guid column = AddElement(API_ColumnID);
    const API_Guid beam = AddElement(API_BeamID);
    // Two segments each make the elements multisegment. The owner GUID ties a segment to its
    // column or beam.
    for (int i = 0; i < 2; ++i) {
        AddElement(API_ColumnSegmentID, [&](Host::Model::Element& e) { e.owner = column; });
        AddElement(API_BeamSegmentID, [&](Host::Model::Element& e) { e.owner = beam; });
    }
    for (const auto& c : {std::make_pair(column, "Multisegment column not supported"),
                          std::make_pair(beam, "Multisegment beam not supported")}) {
        Host::ClearReport();
        const Result result = Read(Record(c.first));
        EXPECT_FALSE(result.ok);
        const std::string report = Host::GetReportText();
        EXPECT_EQ(Occurrences(report, c.second), 1u) << report;
        // The message and the function name must each appear once, so the refusal is not reported
        // again on the way out.
        EXPECT_EQ(Occurrences(report, "ParamHelpers::Components"), 1u) << report;
        EXPECT_EQ(Occurrences(report, "!! ERROR !!"), 0u) << "code 0: " << report;
        // A refused element does not even leave the default entry behind.
        EXPECT_TRUE(result.composites.IsEmpty());
    }
}

TEST_F(MaterialLayersTest, SegmentMemoFailuresAreReported)
{
    const API_Guid column = AddElement(API_ColumnID);
    AddElement(API_ColumnSegmentID, [&](Host::Model::Element& e) { e.owner = column; });
    // The record is read before the failure is planted, so that what fails is the memo read inside
    // Components.
    const API_Element record = Record(column);
    Host::FailHostCall("ACAPI_Element_GetMemo", APIERR_GENERAL);
    EXPECT_FALSE(Read(record).ok);
    EXPECT_EQ(Occurrences(Host::GetReportText(), "ACAPI_Element_GetMemo - ColumnSegment"), 1u) << Host::GetReportText();

    API_Element beam;
    beam.header.type = API_BeamID;
    beam.header.guid = AddElement(API_BeamID);
    // The record claims one segment but the project has none for this beam, so the segment read
    // has nothing to return.
    beam.beam.nSegments = 1;  // the host lists none
    Host::ClearReport();
    EXPECT_FALSE(Read(beam).ok);
    EXPECT_EQ(Occurrences(Host::GetReportText(), "ACAPI_Element_GetMemo - BeamSegment"), 1u) << Host::GetReportText();

    // Here there is no element for the host to look up, and the read must simply fail.
    API_Element orphan;
    orphan.header.type = API_ColumnID;
    orphan.column.nSegments = 1;
    EXPECT_FALSE(Read(orphan).ok) << "null GUID";
}

TEST_F(MaterialLayersTest, ColumnVeneerComesFirstWhenThickEnough)
{
    struct Case {
        double veneer;
        Int32 veneerType;
        Int16 veneerStructure;  // 0 when no veneer layer is expected
    };
    // In the last column -1 means that no veneer layer is expected, while 0 is a real structure
    // type, the one given for APIVeneer_Other. The veneer of 0.0001 is too thin to become a layer,
    // just like a thickness of 0.
    const Case cases[] = {{0.02, APIVeneer_Finish, 32}, {0.02, APIVeneer_Core, 2}, {0.02, APIVeneer_Other, 0},
                          {0.0001, APIVeneer_Finish, -1}, {0.0, APIVeneer_Core, -1}};
    for (const Case& c : cases) {
        // Every case starts with an empty project and an empty cache, so neither elements nor
        // cached data pass from one case to the next.
        Host::ResetProject();
        PropertyCache::Instance() = PropertyCache();
        const API_Guid column = AddElement(API_ColumnID, [](Host::Model::Element& e) { e.construction.height = 2.8; });
        // The segment carries the section, the materials and the veneer; the column above it
        // carries only the height.
        const API_Guid segment = AddElement(API_ColumnSegmentID, [&](Host::Model::Element& e) {
            e.owner = column;
            e.record.buildingMaterial = 4;
            e.construction.nominalHeight = 0.4;
            e.construction.nominalWidth = 0.3;
            e.construction.veneerMaterial = 5;
            e.construction.veneerThickness = c.veneer;
            e.construction.veneerType = c.veneerType;
        });
        const bool veneer = c.veneerStructure >= 0;
        // The column reads its one segment from the memo; a segment is read as it is.
        for (const auto& read : {std::make_pair(column, 2.8), std::make_pair(segment, 0.0)}) {
            const Result result = Read(Record(read.first));
            ASSERT_TRUE(result.ok) << c.veneer;
            const Layers& layers = result.LayersOf("{@material:layers,20}");
            ASSERT_EQ(layers.GetSize(), veneer ? 2u : 1u) << c.veneer;
            if (veneer) {
                // The veneer stands first in the list but has number 2, while the core has number
                // 1. List position and number therefore run in opposite directions here.
                EXPECT_EQ(layers[0].index, 5);
                EXPECT_DOUBLE_EQ(layers[0].thickness, 0.02);
                EXPECT_EQ(layers[0].number, 2);
                EXPECT_EQ(layers[0].structureType, c.veneerStructure);
            }
            // The core comes last with or without a veneer, so GetLast fits both cases.
            const ParamValueComposite& core = layers.GetLast();
            EXPECT_EQ(core.index, 4);
            EXPECT_EQ(core.number, 1);
            EXPECT_EQ(core.structureType, 2);
            // Thickness comes from the segment's nominal height and width from its nominal width.
            // Length is the column's height, 2.8, or 0 when the segment is read by itself.
            EXPECT_DOUBLE_EQ(core.thickness, 0.4);
            EXPECT_DOUBLE_EQ(core.width, 0.3);
            EXPECT_DOUBLE_EQ(core.length, read.second);
        }
    }
}

TEST_F(MaterialLayersTest, MeshIsAsThickAsItsHighestPoint)
{
    const API_Guid mesh = AddElement(API_MeshID, [](Host::Model::Element& e) {
        e.record.buildingMaterial = 3;
        e.polygon.Push({{{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}}, {}, {}, {}});
        e.construction.meshLevel = 1.0;
        // Heights are relative to the mesh level. The highest point is 1.0 + 2.0 = 3.0 and the
        // lowest 1.0 - 0.5 = 0.5, which become the thickness and the minimum thickness.
        e.construction.meshHeights = {-0.5, 2.0, 0.0};
    });
    const API_Element record = Record(mesh);
    const Result result = Read(record);
    ASSERT_TRUE(result.ok);
    const Layers& layers = result.LayersOf("{@material:layers,20}");
    ASSERT_EQ(layers.GetSize(), 1u);
    EXPECT_EQ(layers[0].index, 3);
    EXPECT_DOUBLE_EQ(layers[0].thickness, 3.0);
    EXPECT_DOUBLE_EQ(layers[0].minThickness, 0.5);

    Host::FailHostCall("ACAPI_Element_GetMemo", APIERR_GENERAL);
    // Copied by value, because the Result that owns the layers is gone at the end of this
    // statement.
    const Layers fallback = Read(record).LayersOf("{@material:layers,20}");
    ASSERT_EQ(fallback.GetSize(), 1u);
    EXPECT_DOUBLE_EQ(fallback[0].thickness, 1.0) << "the level when the heights cannot be read";
    EXPECT_DOUBLE_EQ(fallback[0].minThickness, 1.0);
}

TEST_F(MaterialLayersTest, CompositeSkinsAreReadOnceAndTypedByTheirFlags)
{
    Host::Model::Composite composite;
    composite.index = 3;
    composite.name = "Three skins";
    // The flags cover each outcome: core gives 2, finish gives 32, no flag gives 0, and core
    // together with finish counts as core.
    composite.skins = {{11, 0.02, APICWallComp_Core}, {12, 0.2, APICWallComp_Finish}, {13, 0.05, 0},
                       {14, 0.01, static_cast<Int16>(APICWallComp_Core | APICWallComp_Finish)}};
    Host::GetProject().composites.Push(composite);

    API_Element slab;
    slab.header.type = API_SlabID;
    slab.slab.modelElemStructureType = API_CompositeStructure;
    slab.slab.composite = 3;
    // The same slab is read twice and must give the same layers both times. The call count after
    // the loop shows that the second read came from the cache.
    for (int read = 0; read < 2; ++read) {
        const Result result = Read(slab);
        ASSERT_TRUE(result.ok);
        const Layers& layers = result.LayersOf("{@material:layers,20}");
        EXPECT_EQ(result.composites.Get("{@material:layers,20}").structureType, API_CompositeStructure);
        ASSERT_EQ(layers.GetSize(), 4u);
        const Int16 types[] = {2, 32, 0, 2};
        for (UIndex i = 0; i < 4; ++i) {
            EXPECT_EQ(layers[i].index, 11 + static_cast<Int32>(i));
            EXPECT_EQ(layers[i].number, static_cast<Int32>(i) + 1);
            EXPECT_EQ(layers[i].structureType, types[i]) << i;
        }
        EXPECT_DOUBLE_EQ(layers[1].thickness, 0.2);
    }
    // One definition call for two reads.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Attribute_GetDef"), 1);
}

TEST_F(MaterialLayersTest, UnreadableCompositesAreReportedAndLeaveNoLayers)
{
    Host::Model::Composite composite;
    composite.index = 2;
    composite.skins = {{11, 0.1, APICWallComp_Core}};
    Host::GetProject().composites.Push(composite);
    const API_Guid guid = APIGuidFromString("6A1F9C2E-0000-4000-8000-000000000002");

    struct Case {
        API_AttributeIndex composite;
        bool failDef;
        const char* message;
    };
    // The first case asks for composite 9, which the project does not have. The second asks for
    // composite 2, which exists, but reading its definition is made to fail.
    for (const Case& c : {Case{9, false, " ACAPI_Attribute_Get"}, Case{2, true, " ACAPI_Attribute_GetDef"}}) {
        Host::ClearReport();
        if (c.failDef) Host::FailHostCall("ACAPI_Attribute_GetDef", APIERR_GENERAL);
        ParamCompositeTable composites;
        // The entry is there before the call, so the check below shows that a failed read adds no
        // layers to it.
        composites.Add("{@material:layers,20}", ParamComposite());
        ParamDict params;
        ParamDict paramsAdd;
        EXPECT_FALSE(ComponentsCompositeStructure(guid, c.composite, params, composites, paramsAdd, 0.0, 0.0));
        EXPECT_TRUE(composites.Get("{@material:layers,20}").layers.IsEmpty());
        const std::string report = Host::GetReportText();
        // The message itself begins with a space, so the joined text has two spaces after the
        // colon.
        EXPECT_EQ(Occurrences(report, std::string("materialString::ComponentsCompositeStructure: ") + c.message), 1u)
            << report;
        // If a failed read were stored, later reads of the same composite would be answered from
        // that entry instead of asking the host again.
        EXPECT_TRUE(PropertyCache::Instance().compositeLayers.IsEmpty()) << "a failure is not cached";
    }
}

TEST_F(MaterialLayersTest, ProfileWithoutItsDrawingIsReported)
{
    const API_Guid wall = AddElement(API_WallID, [](Host::Model::Element& e) {
        e.record.structure = API_ProfileStructure;
        // The wall points to profile 4, but no profile was put into the project.
        e.construction.profile = 4;
    });
    EXPECT_FALSE(Read(Record(wall)).ok);
    EXPECT_EQ(Occurrences(Host::GetReportText(), "Profile not found, missing attribute"), 1u) << Host::GetReportText();
}

TEST_F(MaterialLayersTest, ProfileIsCutAlongTheDefaultAxisWithoutThePensLine)
{
    // Two fills along the x axis, a pen-3 line that no request asks for.
    Drawing drawing;
    drawing.Line(3, {0.0, -1.0}, {0.0, 1.0}).Rect(21, -0.2, -0.5, 0.0, 0.5).Rect(22, 0.0, -0.5, 0.3, 0.5, true);
    // Count 20 has no line with its pen and falls back to the default cut along the x axis. Count
    // 5 has none either, but gets nothing.
    const Result result = ReadProfile(drawing, {20, 5});
    ASSERT_TRUE(result.ok);
    const Layers& layers = result.LayersOf("{@material:layers,20}");
    ASSERT_EQ(layers.GetSize(), 2u);
    // Nearest to (1000, 0) first.
    EXPECT_EQ(layers[0].index, 22);
    // Thickness is the length of the cut inside the fill: 0.3 for the fill from x = 0.0 to 0.3,
    // and 0.2 for the one from -0.2 to 0.0.
    EXPECT_NEAR(layers[0].thickness, 0.3, 1e-9);
    EXPECT_EQ(layers[0].structureType, 2);
    // The area is that of the whole fill, 0.3 wide and 1.0 high, not just of the cut.
    EXPECT_NEAR(layers[0].areaSection, 0.3, 1e-12);
    EXPECT_EQ(layers[0].number, 1);
    EXPECT_EQ(layers[1].index, 21);
    EXPECT_NEAR(layers[1].thickness, 0.2, 1e-9);
    EXPECT_EQ(layers[1].structureType, 0);
    EXPECT_EQ(layers[1].number, 2);
    EXPECT_TRUE(result.LayersOf("{@material:layers,5}").IsEmpty());
    EXPECT_FALSE(result.allLayers);

    // A pen-5 line aims the cut for count 5 and replaces the defaults.
    drawing.Line(5, {-1.0, 0.0}, {2.0, 0.0});
    // Once a requested pen has a line, the default cut is no longer made, so count 20, which was
    // served before, stays empty.
    const Result aimed = ReadProfile(drawing, {20, 5});
    ASSERT_TRUE(aimed.ok);
    EXPECT_EQ(aimed.LayersOf("{@material:layers,5}").GetSize(), 2u);
    EXPECT_TRUE(aimed.LayersOf("{@material:layers,20}").IsEmpty());
}

TEST_F(MaterialLayersTest, ProfilePiecesAreOrderedFromThePensCircle)
{
    Drawing drawing;
    // The line crosses all three fills, and the circle at x = 2 marks the end from which the
    // pieces are counted.
    drawing.Line(5, {0.0, 0.0}, {1.0, 0.0})
        .Circle(5, {2.0, 0.0})
        .Rect(31, 0.0, -1.0, 0.3, 1.0)
        .Rect(32, 0.3, -1.0, 0.5, 1.0)
        .Rect(33, 0.5, -1.0, 1.0, 1.0);
    const Result result = ReadProfile(drawing, {5});
    ASSERT_TRUE(result.ok);
    const Layers& layers = result.LayersOf("{@material:layers,5}");
    ASSERT_EQ(layers.GetSize(), 3u);
    // The pieces have their middles at x = 0.75, 0.4 and 0.15, which lie 1.25, 1.6 and 1.85 from
    // the circle. The order is thus the reverse of the order in which they were drawn.
    const Int32 expected[] = {33, 32, 31};
    for (UIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(layers[i].index, expected[i]) << i;
        EXPECT_EQ(layers[i].number, static_cast<Int32>(i) + 1);
    }
    // The position is the distance from the circle's centre to the middle of the piece, here 2.0 -
    // 0.75.
    EXPECT_NEAR(layers[0].position, 1.25, 1e-9);
    EXPECT_NEAR(layers[2].thickness, 0.3, 1e-12);

    // Pieces at exactly the same distance from the circle are one layer, the later one.
    Drawing mirrored;
    // The two middles lie at x = -0.4 and x = 0.4, both 0.4 from the circle at the origin. Two
    // fills must therefore come back as a single layer.
    mirrored.Line(5, {-1.0, 0.0}, {2.0, 0.0})
        .Circle(5, {0.0, 0.0})
        .Rect(41, -0.5, -1.0, -0.3, 1.0)
        .Rect(42, 0.3, -1.0, 0.5, 1.0);
    const Layers collapsed = ReadProfile(mirrored, {5}).LayersOf("{@material:layers,5}");
    ASSERT_EQ(collapsed.GetSize(), 1u);
    EXPECT_EQ(collapsed[0].index, 42);
}

TEST_F(MaterialLayersTest, AllLayersMeasureEachFillAcrossItsCentre)
{
    Drawing drawing;
    drawing.Rect(51, 0.0, -1.0, 0.3, 1.0, true).Rect(52, 0.3, -1.0, 0.4, 1.0);
    // Count -1 asks for all layers and count 20 for the usual cut, so both ways of reading run on
    // the same drawing.
    const Result result = ReadProfile(drawing, {-1, 20}, 1.5, 6.0);
    ASSERT_TRUE(result.ok);
    // The flag began as false and was set because one of the entries has a negative count.
    EXPECT_TRUE(result.allLayers);
    const Layers& layers = result.LayersOf("{@material:layers,-1}");
    ASSERT_EQ(layers.GetSize(), 2u);
    EXPECT_EQ(layers[0].index, 51) << "nearer to (-10000, 0)";
    EXPECT_NEAR(layers[0].thickness, 0.3, 1e-12);
    // The fill is 0.3 by 2.0, so half its perimeter is 2.3, and taking off the thickness leaves
    // 2.0. The width of 1.5 passed in does not appear here, whereas the length of 6.0 is taken
    // over as given.
    EXPECT_NEAR(layers[0].width, 2.0, 1e-12) << "half the perimeter less the thickness";
    EXPECT_DOUBLE_EQ(layers[0].length, 6.0);
    EXPECT_NEAR(layers[0].areaSection, 0.6, 1e-12);
    EXPECT_EQ(layers[0].structureType, 2);
    EXPECT_EQ(layers[1].index, 52);
    // Measured across its own centre, the second fill gives 0.4 - 0.3 = 0.1.
    EXPECT_NEAR(layers[1].thickness, 0.1, 1e-12);
    EXPECT_EQ(layers[1].number, 2);
    EXPECT_EQ(result.LayersOf("{@material:layers,20}").GetSize(), 2u) << "the default cut still serves count 20";
}

TEST_F(MaterialLayersTest, ProfileMeetingNoFillGivesNothing)
{
    Drawing drawing;
    // The pen line runs at y = 5 while the fill ends at y = 1, so the cut meets nothing.
    drawing.Line(5, {5.0, 5.0}, {6.0, 5.0}).Rect(61, 0.0, 0.0, 1.0, 1.0);
    const Result result = ReadProfile(drawing, {5});
    EXPECT_FALSE(result.ok);
    // The entry stays in the table with no layers, and there is no fallback to the default cut.
    EXPECT_TRUE(result.LayersOf("{@material:layers,5}").IsEmpty());
}

TEST_F(MaterialLayersTest, MergeKeepsOneLayerPerMaterialAndThickness)
{
    struct Case {
        const char* name;
        std::vector<std::pair<Int32, double>> layers;
        // A set is used so that the test does not depend on the order in which the merged layers
        // come back.
        std::set<std::pair<Int32, double>> kept;  // index and area of the kept layers
    };
    // 0.12 and 0.12000001 agree to four decimal places, so the layers merge and their areas 1.0
    // and 2.0 add up to 3.0. A thickness of 0.13 or another material keeps them apart with their
    // own areas.
    const std::vector<Case> cases = {
        {"equal to four places", {{12, 0.12}, {12, 0.12000001}}, {{12, 3.0}}},
        {"other thickness", {{12, 0.12}, {12, 0.13}}, {{12, 1.0}, {12, 2.0}}},
        {"other material", {{12, 0.12}, {13, 0.12}}, {{12, 1.0}, {13, 2.0}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        Layers layers;
        double area = 1.0;
        for (const auto& l : c.layers) {
            ParamValueComposite layer;
            layer.index = l.first;
            layer.thickness = l.second;
            // All summed fields get the same value, so after the merge each of them can be
            // compared with the area. A field left out of the sum would then differ.
            layer.area = layer.volume = layer.length = layer.quantity = layer.areaSection = area;
            // The area is raised only after the assignment, so the first layer has 1.0 in every
            // field and the second 2.0.
            layer.width = area++;
            layers.Push(layer);
        }
        MergeEqualLayers(layers);
        std::set<std::pair<Int32, double>> kept;
        for (const ParamValueComposite& layer : layers) {
            kept.insert({layer.index, layer.area});
            EXPECT_DOUBLE_EQ(layer.volume, layer.area) << c.name;
            EXPECT_DOUBLE_EQ(layer.quantity, layer.area) << c.name;
            EXPECT_DOUBLE_EQ(layer.length, layer.area) << c.name;
            EXPECT_DOUBLE_EQ(layer.areaSection, layer.area) << c.name;
        }
        EXPECT_EQ(kept, c.kept) << c.name;
        if (std::string(c.name) == "equal to four places") {
            // Width is not added up; the merged layer keeps the first layer's 1.0, where a sum
            // would be 3.0.
            EXPECT_DOUBLE_EQ(layers[0].width, 1.0);
        }
    }
}

}  // namespace
