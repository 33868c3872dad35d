// Finishing elements of an earlier run filed by zone, base element and kind.
#include <fstream>
#include <iterator>
#include <string>

#include "AddOnTest.hpp"
#include "roombook/collect/FinishLinks.hpp"
#include "roombook/materials/FinishClasses.hpp"

namespace {

using namespace Roombook;

class FinishLinksTest : public TestHost::AddOnTest {
protected:
    struct Read {
        FinishLinkTable table;
        bool hasExisting = false;
        GS::HashTable<API_Guid, bool> refused;
    };

    static Read ReadFinishes()
    {
        FinishClassMap classMap;
        FinishClassItems classItems;
        FinishClassification_Read(classMap, classItems);
        Read read;
        ReadCache cache;
        FinishLinks_ReadZoneFinishes(read.table, {Id("Z-1"), Id("Z-2")}, classItems, classMap, read.hasExisting,
                                     read.refused, cache);
        return read;
    }

    // The finishes filed under zone, base and kind, in the set's order.
    static GS::Array<API_Guid> Filed(const FinishLinkTable& table, const char* zone, const API_Guid& base, Int32 kind)
    {
        GS::Array<API_Guid> guids;
        const auto* zoneLinks = table.GetPtr(Id(zone));
        const auto* byKind = zoneLinks != nullptr ? zoneLinks->GetPtr(base) : nullptr;
        const auto* set = byKind != nullptr ? byKind->GetPtr(kind) : nullptr;
        if (set != nullptr)
            for (const auto& entry : *set) guids.Push(entry.key);
        return guids;
    }

    static std::string FixtureText()
    {
        std::ifstream in(TestHost::FixturePath("finish_links.json"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(FinishLinksTest, FinishesFiledByBaseElementAndKind)
{
    Load("finish_links.json");
    const Read read = ReadFinishes();
    EXPECT_TRUE(read.hasExisting);
    // A wall classified as ceiling is a ceiling, a beam so classified a cornice.
    EXPECT_EQ(Filed(read.table, "Z-1", Id("W-1"), TypeOtd_Ceil), GS::Array<API_Guid>({Id("FW-1")}));
    EXPECT_EQ(Filed(read.table, "Z-1", Id("W-1"), TypeOtd_Cornice), GS::Array<API_Guid>({Id("FB-1")}));
    // A slab classified as a wall finish, and an element without a finishing item, are ignored.
    EXPECT_TRUE(Filed(read.table, "Z-1", Id("W-1"), TypeOtd_WallMain).IsEmpty());
    EXPECT_EQ(read.table.Get(Id("Z-1")).Get(Id("W-1")).GetSize(), 2u);
    EXPECT_EQ(Filed(read.table, "Z-1", Id("S-1"), TypeOtd_Floor), GS::Array<API_Guid>({Id("FF-1"), Id("FF-2")}));
    // A floor-classified beam linked to no base element is the zone's skirting.
    EXPECT_EQ(Filed(read.table, "Z-1", Id("Z-1"), TypeOtd_Skirting), GS::Array<API_Guid>({Id("SK-1")}));
    // Another member's finish is refused by the workspace filter; it is still filed.
    EXPECT_EQ(read.refused.GetKeys(), GS::Array<API_Guid>({Id("FF-1")}));
    // Where no finish of a zone names a base element, the lookup finds nothing and its finishes
    // are filed by kind alone.
    EXPECT_EQ(Filed(read.table, "Z-2", APINULLGuid, TypeOtd_WallMain), GS::Array<API_Guid>({Id("FW-2")}));
}

TEST_F(FinishLinksTest, WithoutBaseLinksFinishesAreFiledByKindUnderNoBase)
{
    std::string text = FixtureText();
    const std::string from = "Sync_GUID base element";
    text.replace(text.find(from), from.size(), "Sync_GUID other");
    LoadText(text);
    const Read read = ReadFinishes();
    EXPECT_EQ(Filed(read.table, "Z-1", APINULLGuid, TypeOtd_Ceil), GS::Array<API_Guid>({Id("FW-1")}));
    EXPECT_EQ(Filed(read.table, "Z-1", APINULLGuid, TypeOtd_Cornice), GS::Array<API_Guid>({Id("FB-1")}));
    EXPECT_EQ(Filed(read.table, "Z-1", APINULLGuid, TypeOtd_Floor), GS::Array<API_Guid>({Id("FF-1"), Id("FF-2")}));
    // The skirting moves from the unknown base to the zone.
    EXPECT_TRUE(Filed(read.table, "Z-1", APINULLGuid, TypeOtd_Skirting).IsEmpty());
    EXPECT_EQ(Filed(read.table, "Z-1", Id("Z-1"), TypeOtd_Skirting), GS::Array<API_Guid>({Id("SK-1")}));
    // Only the skirting's filing counts as an existing finish; Z-2's wall has none.
    EXPECT_TRUE(read.hasExisting);
    EXPECT_EQ(Filed(read.table, "Z-2", APINULLGuid, TypeOtd_WallMain).GetSize(), 1u);
}

TEST_F(FinishLinksTest, FinishesWithoutAZoneLinkJoinTheRunZoneTheyStandIn)
{
    Load("finish_links_unlinked.json");
    FinishClassMap classMap;
    FinishClassItems classItems;
    FinishClassification_Read(classMap, classItems);
    Read read;
    ReadCache cache;
    FinishLinks_ReadZoneFinishes(read.table, {Id("Z-1"), Id("Z-2"), Id("Z-UP")}, classItems, classMap,
                                 read.hasExisting, read.refused, cache);
    // Inside the zone, and in the wall next to it nearer to it than to the zone beyond.
    EXPECT_EQ(Filed(read.table, "Z-1", Id("W-1"), TypeOtd_WallMain),
              GS::Array<API_Guid>({Id("IN-1"), Id("NEAR-1")}));
    // An L-shaped floor whose box centre lies outside it; a beam over Z-1's plan on the story above.
    EXPECT_EQ(Filed(read.table, "Z-2", Id("S-1"), TypeOtd_Floor), GS::Array<API_Guid>({Id("L-2")}));
    EXPECT_EQ(Filed(read.table, "Z-UP", Id("W-1"), TypeOtd_Skirting), GS::Array<API_Guid>({Id("UP-1")}));
    EXPECT_FALSE(read.table.Get(Id("Z-1")).ContainsKey(APINULLGuid));
    // A zone link stands, wherever the element is.
    EXPECT_EQ(Filed(read.table, "Z-2", Id("W-1"), TypeOtd_WallMain), GS::Array<API_Guid>({Id("LINKED")}));
    // Far from every zone, in a zone outside the run, or without a base link: left alone.
    GS::HashSet<API_Guid> filed;
    for (const auto& zone : read.table)
        for (const auto& base : zone.value)
            for (const auto& kind : base.value)
                for (const auto& element : kind.value) filed.Add(element.key);
    for (const char* id : {"FAR", "OUT", "NO-BASE"}) EXPECT_FALSE(filed.Contains(Id(id))) << id;
    EXPECT_EQ(filed.GetSize(), 5u);
}

TEST(FinishLinks, UnlinkedBeamsAndKindsThatFit)
{
    const API_Guid zone = APIGuidFromString("2A000000-0000-4000-8000-0000000000A1");
    const API_Guid base = APIGuidFromString("2A000000-0000-4000-8000-0000000000A2");
    const API_Guid linkedBeam = APIGuidFromString("2A000000-0000-4000-8000-0000000000B1");
    const API_Guid unknownBeam = APIGuidFromString("2A000000-0000-4000-8000-0000000000B2");
    const API_Guid newBeam = APIGuidFromString("2A000000-0000-4000-8000-0000000000B3");
    ZoneFinishLinks links;
    links[base][TypeOtd_Skirting].Add(linkedBeam, true);
    links[APINULLGuid][TypeOtd_Skirting].Add(unknownBeam, false);
    GS::HashTable<API_Guid, bool> beams;
    beams.Add(linkedBeam, true);
    beams.Add(unknownBeam, true);
    beams.Add(newBeam, true);
    bool hasExisting = false;
    FinishLinks_AddUnlinkedBeams(APINULLGuid, beams, links, hasExisting);
    EXPECT_FALSE(hasExisting);
    FinishLinks_AddUnlinkedBeams(zone, beams, links, hasExisting);
    EXPECT_TRUE(hasExisting);
    const auto& underZone = links.Get(zone).Get(TypeOtd_Skirting);
    EXPECT_EQ(underZone.GetKeys(), GS::Array<API_Guid>({unknownBeam, newBeam}));
    EXPECT_FALSE(underZone.Get(unknownBeam));  // the unknown base's value goes with it
    EXPECT_TRUE(underZone.Get(newBeam));
    EXPECT_TRUE(links.Get(APINULLGuid).Get(TypeOtd_Skirting).IsEmpty());

    struct Case {
        Int32 typeOtd;
        Int32 elementType;
        bool fits;
    };
    const Case cases[] = {
        {TypeOtd_WallMain, API_WallID, true},  {TypeOtd_WallMain, API_BeamID, true},
        {TypeOtd_WallDown, API_SlabID, false},
        {TypeOtd_Column, API_ObjectID, true},  {TypeOtd_RevealUp, API_BeamID, true},
        {TypeOtd_Cornice, API_SlabID, false},  {TypeOtd_Floor, API_RoofID, true},
        {TypeOtd_Ceil, API_RoofID, false},     {TypeOtd_Ceil, API_SlabID, true},
        {TypeOtd_WallBeam, API_MeshID, true},  {TypeOtd_None, API_ZoneID, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FinishType_FitsElementType(c.typeOtd, c.elementType), c.fits) << c.typeOtd << " " << c.elementType;
}

}  // namespace
