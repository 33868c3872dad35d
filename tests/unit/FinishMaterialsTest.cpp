// The material slot of a piece by its kind, and the existing finishes slab pieces take over.
#include "AddOnTest.hpp"
#include "ListData.hpp"
#include "ReadingDriver.hpp"
#include "roombook/materials/FinishMaterials.hpp"

namespace {

using namespace Roombook;

// Only these three fields are set; whatever else a slot holds keeps its default. The result key
// matters as much as the text, because a slot keyed {main} is counted with the main finish.
FinishMaterial Slot(const char* text, const char* resultKey, Int16 material)
{
    FinishMaterial slot;
    slot.text = text;
    slot.resultKey = resultKey;
    slot.material = material;
    return slot;
}

// Selection gives two results: the slot that supplies the material, and the kind rewritten to the
// one the area is counted under. An empty chosen slot falls back to main, and an empty main falls
// back to the zone's slot.
TEST(FinishMaterials, SlotChosenByKind)
{
    const FinishMaterial main = Slot("Paint", "{main}", 1);
    const FinishMaterial upper = Slot("Tiles", "{upper}", 2);
    // Same tiles and material index as the slot above, so a difference between the two upper band
    // cases can come only from the result key.
    const FinishMaterial upperCountedAsMain = Slot("Tiles", "{main}", 2);
    const FinishMaterial unset = Slot("", "{lower}", 0);
    const FinishMaterial reveals = Slot("Plaster", "{reveals}", 4);
    const FinishMaterial column = Slot("Stone", "{column}", 5);
    const FinishMaterial floor = Slot("Parquet", "{floor}", 6);
    const FinishMaterial ceiling = Slot("Whitewash", "{ceil}", 7);
    const FinishMaterial zone = Slot("Zone", "{zone}", 9);
    struct Case {
        const char* name;
        Int32 typeOtd;
        FinishMaterial upper, lower, reveals, main;
        Int16 material;
        // The kind expected after the call. It can differ from typeOtd even when the material is
        // the piece's own.
        Int32 typeAfter;
    };
    // Material and kind are settled separately. A lower band (3) with an empty slot takes material
    // 1 from main but stays kind 3; keyed {main}, it becomes kind 1 too. Upper and lower reveals
    // (5, 6) without a reveal slot take material 2 and 1, and both end as kind 4. With main empty
    // as well, kind 3 gets the zone's 9 and turns into 1.
    const Case cases[] = {
        {"main", 1, upper, unset, reveals, main, 1, 1},
        {"upper band", 2, upper, unset, reveals, main, 2, 2},
        {"upper band counted with the main", 2, upperCountedAsMain, unset, reveals, main, 2, 1},
        {"lower band without its material", 3, upper, unset, reveals, main, 1, 3},
        {"lower band counted with the main", 3, upper, Slot("", "{main}", 0), reveals, main, 1, 1},
        {"reveal", 4, upper, unset, reveals, main, 4, 4},
        {"upper reveal without reveals", 5, upper, unset, unset, main, 2, 4},
        {"lower reveal without reveals", 6, upper, unset, unset, main, 1, 4},
        {"reveal counted with the main", 4, upper, unset, Slot("Plaster", "{main}", 4), main, 4, 1},
        {"column", 7, upper, unset, reveals, main, 5, 7},
        {"floor", 8, upper, unset, reveals, main, 6, 8},
        {"ceiling", 9, upper, unset, reveals, main, 7, 9},
        {"chosen and main both empty", 3, upper, unset, reveals, unset, 9, 1},
        {"another kind", 12, upper, unset, reveals, main, 9, 12},
    };
    for (const Case& c : cases) {
        // The call rewrites the kind in place, so each case works on a copy of its constant input.
        Int32 typeOtd = c.typeOtd;
        FinishMaterial chosen;
        FinishMaterial_SelectByType(typeOtd, chosen, c.main, c.upper, c.lower, c.reveals, column, floor, ceiling,
                                    zone);
        EXPECT_EQ(chosen.material, c.material) << c.name;
        EXPECT_EQ(typeOtd, c.typeAfter) << c.name;
    }
}

// A wall whose own slot is empty goes through the same fallback to main, and the text of the slot
// it ends up with also becomes its layer.
TEST(FinishMaterials, WallPieceTakesItsSlotAsAMarkedLayer)
{
    std::array<FinishMaterial, MaterialSlotCount> slots;
    // The part before the @ is expected as the layer's text, and the marked remainder shows up as
    // the layer's structure type.
    slots[Material_Main] = Slot("Paint@qlmrk wall paint", "{main}", 3);
    slots[Material_Down] = Slot("", "{down}", 0);
    slots[Material_Zone] = Slot("Zone", "{zone}", 9);
    OtdWall wall;
    wall.draw.typeOtd = TypeOtd_WallDown;
    OtdWall_ApplyMaterial(wall, slots);
    // The kind stays WallDown although the material is main's, because the Down slot is keyed
    // {down} and not {main}.
    EXPECT_EQ(wall.draw.typeOtd, TypeOtd_WallDown);
    EXPECT_EQ(wall.draw.material.material, 3);
    EXPECT_EQ(wall.draw.material.resultKey, "{main}");
    ASSERT_EQ(wall.layers.GetSize(), 1u);
    EXPECT_EQ(wall.layers[0].text, "Paint");
    EXPECT_EQ(wall.layers[0].structureType, MarkedLayer);
}

class FinishMaterialsTest : public TestHost::AddOnTest {
protected:
    // The piece starts without a finish GUID, so a GUID found on it later was taken from the table
    // of existing finishes.
    static OtdSlab Piece(const API_Guid& base, TypeOtd typeOtd, bool flag = false)
    {
        OtdSlab slab;
        slab.draw.baseGuid = base;
        slab.draw.baseType = API_SlabID;
        slab.draw.favoriteType = API_SlabID;
        slab.draw.typeOtd = typeOtd;
        slab.flag = flag;
        return slab;
    }
};

TEST_F(FinishMaterialsTest, SlabPiecesTakeOverExistingFinishesInTheSetsOrder)
{
    const API_Guid zone = APIGuidFromString("2A000000-0000-4000-8000-000000000001");
    const API_Guid base = APIGuidFromString("2A000000-0000-4000-8000-000000000012");
    const API_Guid first = APIGuidFromString("2A000000-0000-4000-8000-0000000000F1");
    const API_Guid taken = APIGuidFromString("2A000000-0000-4000-8000-0000000000F2");
    const API_Guid second = APIGuidFromString("2A000000-0000-4000-8000-0000000000F3");
    const API_Guid ceiling = APIGuidFromString("2A000000-0000-4000-8000-0000000000F4");
    // Keyed by zone, base element and kind; the innermost table maps a finish's GUID to whether it
    // may still be taken.
    FinishLinkTable existing;
    auto& floors = existing[zone][base][TypeOtd_Floor];
    floors.Add(first, true);
    floors.Add(taken, false);  // already claimed
    floors.Add(second, true);
    existing[zone][base][0].Add(ceiling, true);  // kind unknown: any kind may take it

    OtdRoom room;
    room.floorType = "Tiles";
    // Order decides who gets what: the first floor takes F1, the flagged one is passed over, the
    // third skips the claimed F2 and takes F3. The fourth gets nothing, and the ceiling takes the
    // finish stored under kind 0.
    room.slabs = {Piece(base, TypeOtd_Floor), Piece(base, TypeOtd_Floor, true), Piece(base, TypeOtd_Floor),
                  Piece(base, TypeOtd_Floor), Piece(base, TypeOtd_Ceil)};
    ParamDictByElement requests;
    ParamValue rule;
    ParamDict dict;
    CompositesByElement composites;
    FavoriteTable favorites;
    OtdRoom_ResolveSlabMaterials(room, zone, requests, rule, dict, existing, composites, true, favorites);
    EXPECT_EQ(room.slabs[0].draw.otdGuid, first);
    EXPECT_EQ(room.slabs[1].draw.otdGuid, APINULLGuid);  // built from a surface: matched when drawn
    EXPECT_EQ(room.slabs[2].draw.otdGuid, second);
    EXPECT_EQ(room.slabs[3].draw.otdGuid, APINULLGuid);
    EXPECT_EQ(room.slabs[4].draw.otdGuid, ceiling);
    EXPECT_EQ(room.slabs[0].typeText, "Tiles");
    // A finish that is taken over leaves the table, so two pieces can't share it; the claimed one
    // stays behind.
    EXPECT_EQ(existing[zone][base][TypeOtd_Floor].GetKeys(), GS::Array<API_Guid>({taken}));

    // Without the run's existing-finishes flag nothing is taken over.
    room.slabs = {Piece(base, TypeOtd_Floor)};
    // The first call removed this finish. It has to be back and free, or the null GUID below would
    // prove nothing about the flag.
    existing[zone][base][TypeOtd_Floor].Add(first, true);
    OtdRoom_ResolveSlabMaterials(room, zone, requests, rule, dict, existing, composites, false, favorites);
    EXPECT_EQ(room.slabs[0].draw.otdGuid, APINULLGuid);
}

TEST_F(FinishMaterialsTest, PieceOfAnElementWithFinishingSwitchedOffIsDisabled)
{
    Load("finish_layers.json");
    ParamDict requests;
    ParamValue rule;
    MaterialLayerRule_Build(requests, rule);
    const API_Guid off = Id("W-OFF");
    // The reading fills a copy, so the bare requests can still be passed to the resolving call
    // below.
    ParamDict dict = requests;
    ParamCompositeTable table;
    ListData::LibElement listData;
    ParamDictRead(off, dict, table, listData, true, false);
    ParamDictByElement dicts;
    dicts.Add(off, dict);
    CompositesByElement composites;
    composites.Add(off, table);

    const API_Guid zone = APIGuidFromString("2A000000-0000-4000-8000-000000000001");
    FinishLinkTable existing;
    // A free finish of the right kind is on offer, so the null GUID below shows that a disabled
    // piece doesn't claim one.
    existing[zone][off][TypeOtd_Floor].Add(APIGuidFromString("2A000000-0000-4000-8000-0000000000F1"), true);
    OtdRoom room;
    room.slabs = {Piece(off, TypeOtd_Floor)};
    FavoriteTable favorites;
    OtdRoom_ResolveSlabMaterials(room, zone, dicts, rule, requests, existing, composites, true, favorites);
    EXPECT_FALSE(room.slabs[0].enabled);
    EXPECT_EQ(room.slabs[0].draw.otdGuid, APINULLGuid);
}

}  // namespace
