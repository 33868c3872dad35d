// A room's finishing pieces drawn in one step: each piece by the drawer of its element type,
// linked to its zone and base element, classified, and the room's elements grouped.
#include <functional>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/draw/RoomDrawing.hpp"
#include "roombook/materials/FinishClasses.hpp"

namespace {

using namespace Roombook;

// Builds one small room per test, draws it through OtdRoom_Draw and reads the outcome from the
// pieces, the link table, the project's elements and groups, and the report. The helpers make
// pieces that can be drawn, and a test then spoils a length, a size or a Favorite type to get a
// refusal. A refused piece records its own error and the draw still returns NoError, while a
// failed group makes the draw fail and undoes the room.
class RoomDrawingTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("room_drawing.json");
        // Reads the classification out of the loaded project, so it has to follow Load. Drawing
        // takes the class of each new element from this context.
        FinishClassification_Read(context.classMap, context.classItems);
        stories.Push(Story());
        room.zoneGuid = Id("Z");
    }

    // Drawing runs inside an undoable command, and the error returned from the lambda is what
    // makes the host roll it back. The code is also kept in result, so a test sees what the draw
    // returned and not what the command made of it.
    GSErrCode Draw()
    {
        GSErrCode result = NoError;
        ACAPI_CallUndoableCommand("t", [&]() -> GSErrCode {
            result = OtdRoom_Draw(stories, room, links, context);
            return result;
        });
        return result;
    }

    // Runs along x from the origin, so length is simply x1. The base is a separate wall, which
    // gives the drawn element a second parent beside the zone.
    OtdWall WallPiece(double length)
    {
        OtdWall piece;
        piece.x1 = length;
        piece.height = 2.5;
        piece.draw.baseGuid = Id("BASE");
        piece.draw.baseType = API_WallID;
        piece.draw.typeOtd = TypeOtd_WallMain;
        piece.draw.favorite.type = API_WallID;
        return piece;
    }

    // A square whose corner is not repeated at the end. The base is the zone itself, so this is a
    // zone floor and not one laid on a slab or mesh.
    OtdSlab FloorPiece(double side)
    {
        OtdSlab piece;
        Geometry::Contour2D contour;
        contour.vertices = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        piece.polygon.contours.Push(contour);
        piece.draw.baseGuid = Id("Z");
        piece.draw.baseType = 17;
        piece.draw.typeOtd = TypeOtd_Floor;
        piece.draw.favorite.type = API_SlabID;
        return piece;
    }

    // The argument is an index into room.slabs: the strip is drawn if that floor was drawn.
    OtdBeam Strip(Int32 floor)
    {
        OtdBeam strip;
        strip.x1 = 3.0;
        strip.draw.baseGuid = Id("Z");
        strip.draw.baseType = 17;
        strip.draw.typeOtd = TypeOtd_Floor;
        strip.draw.favorite.name = "qlmrk floor edge strip";
        strip.draw.favorite.hostName = "qlmrk floor edge strip";
        strip.draw.favorite.type = API_BeamID;
        // -1 stands for no wall, as the strip belongs to a floor.
        strip.wallIndex = -1;
        strip.slabIndex = floor;
        return strip;
    }

    // An id that is not found gives the null GUID, so a misspelt id shows up as a failed Contains
    // and not as an error here.
    static API_Guid FinishingItem(const char* id)
    {
        for (const auto& entry : Host::GetProject().classificationItems)
            if (entry.value.id == id) return entry.key;
        return APINULLGuid;
    }
    // The element's classification items, one per system.
    static GS::Array<API_Guid> ClassesOf(const API_Guid& element)
    {
        GS::Array<API_Guid> items;
        for (const auto& entry : Host::GetProject().elements.Get(element).classification) items.Push(entry.value);
        return items;
    }
    // False as well when the kind or the parent has no entry at all, so a test need not look for
    // those first.
    bool Linked(const API_Guid& parent, const API_Guid& child, Int32 kind)
    {
        const auto* byParent = links.GetPtr(kind);
        const GS::Array<API_Guid>* children = byParent == nullptr ? nullptr : byParent->GetPtr(parent);
        return children != nullptr && children->Contains(child);
    }

    GS::Array<Story> stories;
    RoomBookContext context;
    OtdRoom room;
    LinkTable links;
};

TEST_F(RoomDrawingTest, SwitchedOffRoomDrawsNothing)
{
    room.walls.Push(WallPiece(4.0));
    room.createElements = false;
    // Counting the project's elements also catches one that was made without being written back to
    // its piece.
    const USize before = Host::GetProject().elements.GetSize();
    EXPECT_EQ(Draw(), NoError);
    EXPECT_EQ(Host::GetProject().elements.GetSize(), before);
    EXPECT_EQ(room.walls[0].draw.otdGuid, APINULLGuid);
}

TEST_F(RoomDrawingTest, DrawnPiecesAreLinkedClassifiedAndGroupedFromTwoOn)
{
    room.walls.Push(WallPiece(4.0));
    EXPECT_EQ(Draw(), NoError);
    const API_Guid wall = room.walls[0].draw.otdGuid;
    ASSERT_NE(wall, APINULLGuid);
    // One element alone makes no group.
    EXPECT_TRUE(Host::GetProject().groups.IsEmpty());
    EXPECT_TRUE(Linked(Id("Z"), wall, 17));
    EXPECT_TRUE(Linked(Id("BASE"), wall, 1));
    // A new element keeps only its finishing class.
    EXPECT_EQ(ClassesOf(wall).GetSize(), 1u);
    EXPECT_TRUE(ClassesOf(wall).Contains(FinishingItem("WALLS")));

    // A reused element gains the class beside its own; two elements make a group.
    room.slabs.Push(FloorPiece(3.0));
    // A GUID already present makes the draw reuse that element; the null GUID on the wall below
    // asks for a new one.
    room.slabs[0].draw.otdGuid = Id("OLD-SLAB");
    room.walls[0].draw.otdGuid = APINULLGuid;
    EXPECT_EQ(Draw(), NoError);
    EXPECT_EQ(room.slabs[0].draw.otdGuid, Id("OLD-SLAB"));
    // Its own class and the finishing class make 2. Taking the old one away would lose what the
    // user had set.
    EXPECT_EQ(ClassesOf(Id("OLD-SLAB")).GetSize(), 2u);
    EXPECT_TRUE(ClassesOf(Id("OLD-SLAB")).Contains(FinishingItem("FLOORS")));
    ASSERT_EQ(Host::GetProject().groups.GetSize(), 1u);
    EXPECT_EQ(Host::GetProject().groups[0].elements.GetSize(), 2u);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(RoomDrawingTest, FailedGroupRollsTheRoomBack)
{
    room.walls.Push(WallPiece(4.0));
    // The second piece matters: with one element no group would be made and the planted failure
    // would not be reached.
    room.slabs.Push(FloorPiece(3.0));
    const USize before = Host::GetProject().elements.GetSize();
    Host::FailHostCall("ACAPI_Element_Tool", APIERR_GENERAL);
    EXPECT_EQ(Draw(), APIERR_GENERAL);
    EXPECT_NE(Host::GetReportText().find("OtdRoom_Draw: ACAPI_Grouping_CreateGroup"), std::string::npos)
        << Host::GetReportText();
    // Both pieces had been drawn before the group failed, so an unchanged count shows that the
    // command was undone as a whole.
    EXPECT_EQ(Host::GetProject().elements.GetSize(), before);
}

TEST_F(RoomDrawingTest, BadPiecesFailAloneAndStripsFollowTheirFloor)
{
    // Too short to draw: the bad-parameters code with no message of the drawer's, only the room's
    // line for the failed piece, and the room goes on.
    room.walls.Push(WallPiece(0.00005));
    // A floor too small to draw carries no strip; a drawn zone floor carries the strip Favorite's.
    room.slabs.Push(FloorPiece(0.005));
    // Index 1, the one floor in this room that can be drawn.
    room.slabs.Push(FloorPiece(3.0));
    room.floorEdgeStrips.Push(Strip(0));
    room.floorEdgeStrips.Push(Strip(1));
    // There is no slab 7, so an index past the end has to be checked and the strip left out.
    room.floorEdgeStrips.Push(Strip(7));
    // Failed pieces do not make the room fail, so a caller who wants to know about them has to
    // look at drawError.
    EXPECT_EQ(Draw(), NoError);
    EXPECT_EQ(room.walls[0].draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(room.walls[0].draw.otdGuid, APINULLGuid);
    EXPECT_EQ(room.floorEdgeStrips[0].draw.otdGuid, APINULLGuid);
    EXPECT_EQ(room.floorEdgeStrips[2].draw.otdGuid, APINULLGuid);
    const API_Guid strip = room.floorEdgeStrips[1].draw.otdGuid;
    ASSERT_NE(strip, APINULLGuid);
    EXPECT_EQ(Host::GetProject().elements.Get(strip).type, API_BeamID);
    EXPECT_TRUE(Linked(Id("Z"), strip, 8));
    EXPECT_TRUE(ClassesOf(strip).Contains(FinishingItem("FLOORS")));
    const std::string report = Host::GetReportText();
    EXPECT_EQ(TestHost::Occurrences(report, "OtdRoom_Draw: OtdWall_Draw err"), 1u) << report;
    EXPECT_EQ(TestHost::Occurrences(report, "OtdRoom_Draw: OtdSlab_Draw err"), 1u) << report;
    EXPECT_EQ(TestHost::Occurrences(report, "Quillmark"), 2u) << report;
}

TEST_F(RoomDrawingTest, PiecesOfAnElementTypeTheirDrawerCannotMakeAreRefused)
{
    room.walls.Push(WallPiece(4.0));
    // The piece is fine in size and place, so the type of its Favorite is the sole reason for
    // refusing it.
    room.walls[0].draw.favorite.type = API_SlabID;
    room.slabs.Push(FloorPiece(3.0));
    room.slabs[0].draw.favorite.type = API_WallID;
    room.skirtings.Push(Strip(0));
    // Strip makes floor strips; the kind is changed so that the piece matches the list it is in.
    room.skirtings[0].draw.typeOtd = TypeOtd_Skirting;
    room.skirtings[0].draw.favorite.type = API_SlabID;
    // A floor on a mesh is drawn as a roof from a slab Favorite; without one it is refused.
    room.slabs.Push(FloorPiece(3.0));
    room.slabs[1].draw.baseType = API_MeshID;
    const USize before = Host::GetProject().elements.GetSize();
    EXPECT_EQ(Draw(), NoError);
    EXPECT_EQ(Host::GetProject().elements.GetSize(), before);
    const std::string report = Host::GetReportText();
    for (const char* line : {"Roombook: OtdWall_Draw - wrong type", "Roombook: OtdSlab_Draw - wrong type",
                             "Roombook: OtdBeam_Draw - wrong type", "OtdRoom_Draw: OtdWall_Draw err",
                             "OtdRoom_Draw: OtdBeam_Draw err"})
        EXPECT_EQ(TestHost::Occurrences(report, line), 1u) << line << "\n" << report;
    // Both floors fail, but "wrong type" was counted once for slabs above: the floor on the mesh
    // is refused without that message, and the room's line is what reports it.
    EXPECT_EQ(TestHost::Occurrences(report, "OtdRoom_Draw: OtdSlab_Draw err"), 2u) << report;
    for (const OtdSlab& slab : room.slabs) {
        EXPECT_EQ(slab.draw.drawError, APIERR_BADPARS);
        EXPECT_EQ(slab.draw.otdGuid, APINULLGuid);
    }
}

}  // namespace
