// The finishing classification map read from item descriptions, and the finishing type an item
// stands for, both ways.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "AddOnTest.hpp"
#include "roombook/materials/FinishClasses.hpp"

namespace {

using namespace Roombook;

// The literal ends in ten zeros and the last group of a GUID has twelve digits, so n must have
// exactly two: 16 gives a group ending in 0016. One digit or three would not form a GUID.
API_Guid Item(int n) { return APIGuidFromString(("F1A50000-0000-4000-8000-0000000000" + std::to_string(n)).c_str()); }

// A map of class words to the items numbered n.
FinishClassMap Map(std::initializer_list<std::pair<const char*, int>> entries)
{
    // Keys go through FinishClass_FullId, the same call the tests use for lookups, so the entries
    // can be written with short words such as "walls". Only item.guid is set; the other fields
    // keep their defaults, so a map built here can be tested by its items alone.
    FinishClassMap map;
    for (const auto& entry : entries) {
        ClassificationFunc::ClassificationValues values;
        values.item.guid = Item(entry.second);
        map.Add(FinishClass_FullId(entry.first), values);
    }
    return map;
}

class FinishClassesTest : public TestHost::AddOnTest {};

TEST_F(FinishClassesTest, ReadFindsMarkedDescriptionsOnly)
{
    Load("finish_classes.json");
    FinishClassMap map;
    FinishClassItems items;
    FinishClassification_Read(map, items);

    // A row with item 0 expects no entry for the word, which is stricter than an entry with an
    // empty GUID: GetPtr itself must return null.
    struct Case {
        const char* word;
        int item;  // 0: not in the map
    };
    const Case cases[] = {
        {"class", 10},
        {"walls", 11},    // the first of two in the cache's order
        {"ceils", 13},    // written in capitals
        {"floors", 16},   // 14 has the id as its ID only
        {"skirting", 16}, // one item under two ids
        {"windows_reveals", 15},
        {"reveals", 0},   // no id holds another
        {"down_walls", 0},
    };
    for (const Case& c : cases) {
        const auto* found = map.GetPtr(FinishClass_FullId(c.word));
        if (c.item == 0) {
            EXPECT_EQ(found, nullptr) << c.word;
        } else {
            // The assertion must be fatal, because the next lines dereference found.
            ASSERT_NE(found, nullptr) << c.word;
            EXPECT_EQ(found->item.guid, Item(c.item)) << c.word;
            EXPECT_EQ(found->system.guid, APIGuidFromString("F1A50000-0000-4000-8000-000000000001")) << c.word;
        }
    }
    // The map keeps one item per key, while this table holds each marked item once. Item 12 is
    // therefore here although no row above expects it from the map, and item 16, reached by two
    // words, counts once. The size and the six lookups together fix the exact contents.
    EXPECT_EQ(items.GetSize(), 6u);
    for (int n : {10, 11, 12, 13, 15, 16}) EXPECT_TRUE(items.ContainsKey(Item(n))) << n;
    EXPECT_FALSE(items.ContainsKey(Item(14)));
    EXPECT_FALSE(items.ContainsKey(Item(21)));
    // The property cache keeps the last read.
    EXPECT_EQ(PropertyCache::Instance().finishClassMap.GetKeys(), map.GetKeys());
    EXPECT_EQ(PropertyCache::Instance().finishClassItems.GetKeys(), items.GetKeys());
}

TEST_F(FinishClassesTest, WithoutClassificationsOutputsStayAsPassed)
{
    // An empty project has no classifications to read. Both outputs are filled beforehand, so a
    // read that cleared them or wrote to them would show. The cache does not take over the passed
    // values: its own map is expected to be empty.
    LoadText("{}");
    FinishClassMap map = Map({{"walls", 11}});
    FinishClassItems items;
    items.Add(Item(11), true);
    FinishClassification_Read(map, items);
    ASSERT_EQ(map.GetSize(), 1u);
    EXPECT_EQ(map.GetPtr(FinishClass_FullId("walls"))->item.guid, Item(11));
    EXPECT_TRUE(items.ContainsKey(Item(11)));
    EXPECT_TRUE(PropertyCache::Instance().finishClassMap.IsEmpty());
}

TEST_F(FinishClassesTest, TypeToItemFallsBackToWallsThenClass)
{
    const FinishClassMap full = Map({{"class", 10}, {"walls", 11}, {"down_walls", 12}, {"reveals", 13},
                                     {"columns", 14}, {"floors", 15}, {"ceils", 16}, {"skirting", 17},
                                     {"cornice", 18}, {"ceil_beams", 19}, {"wall_beams", 20}});
    // The three smaller maps remove one step of the fallback at a time. Type 3 gives item 12 from
    // the full map, 11 when only walls and class exist, 10 when only class is left, and the null
    // GUID when neither is there.
    const FinishClassMap wallsOnly = Map({{"class", 10}, {"walls", 11}});
    const FinishClassMap classOnly = Map({{"class", 10}});
    const FinishClassMap none = Map({{"floors", 15}});
    struct Case {
        const FinishClassMap* map;
        Int32 type;
        int item;  // 0: null GUID
    };
    // Types 1 and 2 share the walls item, and 4 to 6 share reveals. Type 9 with wallsOnly goes
    // straight to class, item 10, so the step through walls is not for every type. Numbers outside
    // 1 to 13 also give class, and a direct hit such as type 8 needs no fallback item.
    const Case cases[] = {
        {&full, 1, 11},      {&full, 2, 11},      {&full, 3, 12},      {&full, 4, 13},  {&full, 5, 13},
        {&full, 6, 13},      {&full, 7, 14},      {&full, 8, 15},      {&full, 9, 16},  {&full, 10, 17},
        {&full, 11, 18},     {&full, 12, 19},     {&full, 13, 20},     {&full, 0, 10},  {&full, 14, 10},
        {&full, -1, 10},     {&wallsOnly, 3, 11}, {&wallsOnly, 5, 11}, {&wallsOnly, 9, 10},
        {&classOnly, 3, 10}, {&classOnly, 13, 10}, {&none, 3, 0},      {&none, 8, 15},  {&none, 0, 0},
    };
    for (const Case& c : cases) {
        // Item(0) would come out one digit short, so 0 is turned into the null GUID before Item is
        // called.
        const API_Guid expected = c.item == 0 ? APINULLGuid : Item(c.item);
        EXPECT_EQ(TypeOtd_ToClassification(c.type, *c.map), expected) << "type " << c.type << " item " << c.item;
    }
}

TEST_F(FinishClassesTest, ItemToTypeDependsOnBeams)
{
    const FinishClassMap map = Map({{"class", 10}, {"walls", 11}, {"down_walls", 12}, {"reveals", 13},
                                    {"windows_reveals", 21}, {"doors_reveals", 22}, {"columns", 14},
                                    {"floors", 15}, {"ceils", 16}, {"skirting", 17}, {"cornice", 18},
                                    {"ceil_beams", 19}, {"wall_beams", 20}});
    struct Case {
        int item;
        Int32 elementType;
        Int32 type;
    };
    // Element type 3 is a beam in the Archicad API. It turns floors from 8 into 10, the type
    // skirting has, and ceils from 9 into 11, the type cornice has. The way back is not one to
    // one: all three reveals items give 4, never 5 or 6. The class item and item 30, which is not
    // in the map, both give 0.
    const Case cases[] = {
        {11, 1, 1},  {12, 1, 3},  {13, 1, 4},  {21, 1, 4},  {22, 1, 4},  {14, 2, 7},  {15, 8, 8},
        {15, 3, 10}, {16, 8, 9},  {16, 3, 11}, {17, 3, 10}, {18, 3, 11}, {19, 3, 12}, {20, 3, 13},
        {10, 1, 0},  {30, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Classification_ToTypeOtd(Item(c.item), map, c.elementType), c.type)
            << "item " << c.item << " element type " << c.elementType;
}

}  // namespace
