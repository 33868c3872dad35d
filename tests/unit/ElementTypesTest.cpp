// Element types, neighbours, clicks and the parts of compound elements.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "API/UserInput.hpp"
#include "AddOnTest.hpp"
#include "ElementParts.hpp"
#include "ElementTypes.hpp"
#include "Host.hpp"
#include "HostInput.hpp"
#include "Project.hpp"
#include "TestHost.hpp"

namespace {

// The helpers turn the readable element IDs of the project files into GUIDs and headers, so the
// expectations can name elements by ID. They check what the host returns without stopping the
// test.
class ElementTypes : public TestHost::AddOnTest {
protected:
    // The order of the IDs is kept. Arrays are compared item by item, so a list built here also
    // fixes the expected order of the parts.
    static GS::Array<API_Guid> Ids(std::initializer_list<const char*> ids)
    {
        GS::Array<API_Guid> guids;
        for (const char* id : ids) guids.Push(Id(id));
        return guids;
    }

    // Only the GUID is given, and the host fills in the type and the rest of the header.
    static API_Elem_Head Head(const char* id)
    {
        API_Elem_Head head;
        head.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_GetHeader(&head), NoError) << id;
        return head;
    }
};

// Belongs to no element of the project files. It serves for failed lookups and as a marker value
// that has to come through unchanged.
const API_Guid Unknown = APIGuidFromString("00000000-0000-4000-8000-00000000DEAD");

// ---- types ----

TEST_F(ElementTypes, TypeFromGuidReportsOnlyWhenAskedForTheCode)
{
    Load("pick_elements.json");
    EXPECT_EQ(GetElemTypeIdByGuid(Id("ROOM")), API_ZoneID);
    EXPECT_EQ(GetElemTypeIdByGuid(Unknown), API_ZombieElemID);
    // Has to be checked before GetTypeByGUID is called with the unknown GUID, because that call
    // does write to the report.
    EXPECT_TRUE(Host::GetReportText().empty());

    API_ElemTypeID type = API_ZombieElemID;
    ASSERT_EQ(GetTypeByGUID(Id("WALL"), type), NoError);
    EXPECT_EQ(type, API_WallID);
    EXPECT_EQ(GetTypeByGUID(Unknown, type), APIERR_BADID);
    EXPECT_NE(Host::GetReportText().find("!! ERROR !!GetTypeByGUID:  GUID element: 00000000-0000-4000-8000-00000000DEAD APIERR_BADID"), std::string::npos)
        << Host::GetReportText();

    std::string name;
    ASSERT_TRUE(GetElemTypeName(Head("WALL"), name));
    EXPECT_EQ(name, "Wall");
}

TEST_F(ElementTypes, NeighbourRecordsOfTypes)
{
    Load("pick_elements.json");
    struct Case {
        API_ElemTypeID type;
        bool known;
        API_NeigID neigID;
        Int32 inIndex;
    };
    // Types without a neighbour ID give false, APINeig_None and index 0. For the others inIndex
    // depends on the type: 1 for a wall, 0 for a column.
    const Case cases[] = {
        {API_WallID, true, APINeig_Wall, 1},         {API_ColumnID, true, APINeig_Column, 0},
        {API_DoorID, true, APINeig_Door, 0},         {API_DrawingID, true, APINeig_Drawing, 1},
        {API_SkylightID, true, APINeig_Skylight, 0}, {API_ChangeMarkerID, true, APINeig_ChangeMarker, 1},
        {API_HotlinkID, false, APINeig_None, 0},     {API_StairID, false, APINeig_None, 0},
    };
    for (const Case& c : cases) {
        API_Elem_Head head;
        head.type = c.type;
        // The type is already set, so this GUID is not looked up and an unknown one does no harm.
        // It has to be copied into the record even for types that have no neighbour ID.
        head.guid = Unknown;
        API_Neig neig;
        // A leftover value, so that an expected 0 shows the field was written.
        neig.inIndex = 9;
        EXPECT_EQ(ElemTypeToNeig(neig, head), c.known) << c.type;
        EXPECT_EQ(neig.neigID, c.neigID) << c.type;
        EXPECT_EQ(neig.inIndex, c.inIndex) << c.type;
        EXPECT_EQ(neig.guid, Unknown);
    }

    // A header without type is looked up by its GUID.
    API_Elem_Head head;
    head.guid = Id("ROOM");
    API_Neig neig;
    ASSERT_TRUE(ElemTypeToNeig(neig, head));
    EXPECT_EQ(neig.neigID, APINeig_Zone);

    // Every neighbour id given out converts back to its type on the host's side.
    for (Int32 t = 1; t <= API_OpeningID; ++t) {
        // A fresh header in each round, so nothing from the ROOM lookup or the previous type is
        // carried over.
        head = API_Elem_Head();
        head.type = static_cast<API_ElemTypeID>(t);
        // Types without a neighbour ID have nothing to convert back.
        if (!ElemTypeToNeig(neig, head)) continue;
        EXPECT_EQ(GetElemTypeByNeigId(neig.neigID).typeID, t);
    }
    // The number 3 is no neighbour ID of any type, so the host answers with the "no type" value
    // instead of failing.
    EXPECT_EQ(GetElemTypeByNeigId(static_cast<API_NeigID>(3)).typeID, API_ZombieElemID);
}

// The add-on keeps its own copy of the host's table of neighbour ids; a click on an element
// must give the record the add-on makes for the element's type.
TEST_F(ElementTypes, NeighbourTableAgreesWithTheHostsClicks)
{
    Load("pick_elements.json");
    // A reference into the host's own project. Changing the type through it lets one placed
    // element, hit at (2, 2), act as each type in turn.
    Host::Model::Element& chair = *Host::Model::FindElement(Host::GetProject(), Id("CHAIR"));
    std::vector<Int32> types;
    for (Int32 t = 1; t <= API_OpeningID; ++t) types.push_back(t);
    // This type lies outside the range covered by the loop and has to be added by itself.
    types.push_back(API_ExternalElemID);
    for (const Int32 t : types) {
        chair.type = static_cast<API_ElemTypeID>(t);
        // Each GetPoint call uses up one queued click, so one is queued per type.
        Host::QueuePointInput({2.0, 2.0, 0.0});
        API_GetPointType click;
        ASSERT_EQ(ACAPI_UserInput_GetPoint(&click), NoError);

        API_Elem_Head head;
        head.type = chair.type;
        API_Neig neig;
        EXPECT_EQ(ElemTypeToNeig(neig, head), click.neig.neigID != APINeig_None) << t;
        EXPECT_EQ(neig.neigID, click.neig.neigID) << t;
        EXPECT_EQ(neig.inIndex, click.neig.inIndex) << t;
    }
}

TEST_F(ElementTypes, CurtainWallPartsAreReadThroughTheirObjects)
{
    Load("curtainwall_parts.json");
    struct Case {
        const char* id;
        API_ElemTypeID ownType;
        API_ElemTypeID ownerType;
        const char* ownerId;
    };
    // A panel or junction is read through the object it refers to, so type and GUID of the owner
    // are the object's. A frame and the curtain wall itself are their own owners.
    const Case cases[] = {
        {"P-OK", API_CurtainWallPanelID, API_ObjectID, "PANEL-OBJ"},
        {"J-OK", API_CurtainWallJunctionID, API_ObjectID, "JUNCTION-OBJ"},
        {"F-OK", API_CurtainWallFrameID, API_CurtainWallFrameID, "F-OK"},
        {"CW", API_CurtainWallID, API_CurtainWallID, "CW"},
    };
    for (const Case& c : cases) {
        API_Element element;
        element.header.guid = Id(c.id);
        ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
        API_ElemTypeID ownerType = API_ZombieElemID;
        API_Guid ownerGuid;
        // The return value is the element's own type, while the owner's type and GUID come back
        // through the last two arguments.
        EXPECT_EQ(GetOwnerGuidAndType(element, element.header, ownerType, ownerGuid), c.ownType) << c.id;
        EXPECT_EQ(ownerType, c.ownerType) << c.id;
        EXPECT_EQ(ownerGuid, Id(c.ownerId)) << c.id;
    }
}

// ---- clicks ----

TEST_F(ElementTypes, PickPointGivesThePlanPoint)
{
    Host::QueuePointInput({1.5, -2.0, 7.0});
    API_Coord point;
    // The 300-character prompt checks that a long text does not stop the input. The z of the
    // click, 7, is dropped from the plan point.
    ASSERT_TRUE(PickPoint(GS::UniString(300, u'p'), point));
    EXPECT_EQ(point, (API_Coord{1.5, -2.0}));
    // The only queued click has been used, so the second request fails.
    EXPECT_FALSE(PickPoint("again", point));
}

TEST_F(ElementTypes, PickElementByClickOrByPosition)
{
    Load("pick_elements.json");
    struct Case {
        const char* what;
        double x, y;
        API_ElemTypeID requested;
        bool picked;
        const char* id;  // the element reported; nullptr: none
        API_ElemTypeID type;
    };
    // "picked" and "id" are separate because an element of the wrong type is still reported while
    // the call returns false. A click inside the zone finds it only when a zone is requested. For
    // a section, the type of the element it shows is matched against the request, but the type
    // reported is the section's.
    const Case cases[] = {
        {"any type", 5.0, 0.005, API_ZombieElemID, true, "WALL", API_WallID},
        {"the requested type", 5.0, 0.005, API_WallID, true, "WALL", API_WallID},
        {"another type", 5.0, 0.005, API_ZoneID, false, "WALL", API_WallID},
        {"inside an area", 5.0, 4.0, API_ZoneID, true, "ROOM", API_ZoneID},
        {"inside an area, any type", 5.0, 4.0, API_ZombieElemID, false, nullptr, API_ZombieElemID},
        {"a section of the requested type", 20.0, 0.0, API_WallID, true, "SECTION-WALL", API_SectElemID},
        {"a section of another type", 20.0, 0.0, API_SlabID, false, "SECTION-WALL", API_SectElemID},
        {"empty space", 15.0, 15.0, API_ObjectID, false, nullptr, API_ZombieElemID},
    };
    for (const Case& c : cases) {
        Host::QueuePointInput({c.x, c.y, 0.0});
        API_Neig neig;
        API_ElemType type;
        API_Guid guid;
        API_Coord3D point;
        EXPECT_EQ(PickElement(GS::UniString(300, u'p'), API_ElemType(c.requested), neig, type, guid, point, true),
                  c.picked)
            << c.what;
        EXPECT_EQ(guid, c.id != nullptr ? Id(c.id) : APINULLGuid) << c.what;
        EXPECT_EQ(type.typeID, c.type) << c.what;
        EXPECT_EQ(neig.guid, guid) << c.what;
        // The clicked point is returned even when no element is picked.
        EXPECT_EQ(point, (API_Coord3D{c.x, c.y, 0.0})) << c.what;
    }
    API_Neig neig;
    API_ElemType type;
    API_Guid guid;
    API_Coord3D point;
    // No click is queued here, so the input ends as if it had been cancelled.
    EXPECT_FALSE(PickElement("cancelled", API_ElemType(), neig, type, guid, point, false));
}

// ---- parts ----

TEST_F(ElementTypes, CurtainWallPartsThatAreBuilt)
{
    Load("curtainwall_parts.json");
    // The entry already present has to stay at the front, which shows that the function does not
    // clear the array.
    GS::Array<API_Guid> parts{Unknown};
    ASSERT_EQ(GetCurtainWallPartGuids(Id("CW"), parts), NoError);
    // Appended: panels, frames with a profile, junctions, accessories; segments are no part here.
    EXPECT_EQ(parts, (GS::Array<API_Guid>{Unknown, Id("P-OK"), Id("F-OK"), Id("J-OK"), Id("A-OK")}));

    // The function appends, so the earlier parts have to be removed before the empty wall can be
    // checked.
    parts.Clear();
    EXPECT_EQ(GetCurtainWallPartGuids(Id("CW-EMPTY"), parts), NoError);
    EXPECT_TRUE(parts.IsEmpty());
    EXPECT_EQ(GetCurtainWallPartGuids(Unknown, parts), APIERR_BADID);
}

TEST_F(ElementTypes, StairAndRailingParts)
{
    Load("stair_parts.json");
    GS::Array<API_Guid> parts;
    ASSERT_EQ(GetStairRailingPartGuids(Id("ST"), parts), NoError);
    // Risers and treads that are not built are left out; other parts are all taken.
    EXPECT_EQ(parts, Ids({"RISER-1", "TREAD-1", "STRUCT-OFF"}));
    parts.Clear();
    ASSERT_EQ(GetStairRailingPartGuids(Id("RL"), parts), NoError);
    // For a railing the order is posts, top rail, end, then connection.
    EXPECT_EQ(parts, Ids({"POST-1", "POST-2", "TOP-1", "END-1", "CONN-1"}));
    EXPECT_EQ(GetStairRailingPartGuids(Unknown, parts), APIERR_BADID);
}

TEST_F(ElementTypes, MakeGuidsUniqueKeepsFirstOccurrences)
{
    const API_Guid a = APIGuidFromString("00000000-0000-4000-8000-00000000000A");
    const API_Guid b = APIGuidFromString("00000000-0000-4000-8000-00000000000B");
    const API_Guid c = APIGuidFromString("00000000-0000-4000-8000-00000000000C");
    GS::Array<API_Guid> guids{a, b, a, c, b};
    MakeGuidsUnique(guids);
    // The second a and the second b are dropped, and the rest keep their order.
    EXPECT_EQ(guids, (GS::Array<API_Guid>{a, b, c}));
}

}  // namespace
