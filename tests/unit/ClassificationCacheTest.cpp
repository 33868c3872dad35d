// The classification cache: system and item keys, same-named editions, the add-on's class item,
// lookups, paths and giving unclassified elements the class item.
#include <gtest/gtest.h>

#include <string>

#include "API/Classifications.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "ClassificationFunc.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"

namespace {

using ClassificationFunc::ClassificationDict;
using ClassificationFunc::ClassificationValues;

API_Guid G(const char* text) { return APIGuidFromString(text); }

// The host takes the item only inside an undo step.
void AutoclassInStep(const API_Guid& elemGuid)
{
    // The step reports success whatever SetAutoclass did, so the tests judge the outcome by the
    // element's items and by the report.
    ACAPI_CallUndoableCommand("Autoclass", [&] {
        SetAutoclass(elemGuid);
        return NoError;
    });
}

// These guids are the ones used in classifications.json and must stay equal to them. V1 and V2 are
// two editions with the same name, so just one of them can be found under the bare name.
const API_Guid kClassesV1 = G("C1A55000-0000-4000-8000-000000000001");
const API_Guid kClassesV2 = G("C1A55000-0000-4000-8000-000000000002");
const API_Guid kEmpty = G("C1A55000-0000-4000-8000-000000000003");
const API_Guid kOwn = G("C1A55000-0000-4000-8000-000000000004");
// Shares its key "walls" with kWallsV2, which lies in the other edition. The guid returned by a
// lookup thus shows which edition answered.
const API_Guid kWallsV1 = G("C1A55000-0000-4000-8000-000000000011");
const API_Guid kWallsExt = G("C1A55000-0000-4000-8000-000000000012");
const API_Guid kBeam = G("C1A55000-0000-4000-8000-000000000013");
const API_Guid kWallsV2 = G("C1A55000-0000-4000-8000-000000000021");
const API_Guid kAutoB = G("C1A55000-0000-4000-8000-000000000023");
const API_Guid kPlain = G("C1A55000-0000-4000-8000-000000000041");
const API_Guid kMine = G("C1A55000-0000-4000-8000-000000000042");

// Works on the one PropertyCache instance that the lookups under test also read. A test can
// therefore fill it by hand or look into its tables directly.
class ClassificationCache : public TestHost::AddOnTest {
protected:
    static PropertyCache& Cache() { return PropertyCache::Instance(); }

    static GS::Array<GS::Pair<API_Guid, API_Guid>> ItemsOf(const char* id)
    {
        GS::Array<GS::Pair<API_Guid, API_Guid>> pairs;
        EXPECT_EQ(ACAPI_Element_GetClassificationItems(Id(id), pairs), NoError);
        return pairs;
    }

    // Reads the table as it stands and does not fill the cache. A missing key is recorded as a
    // failure and answered with an empty table, so the caller still gets a valid reference and the
    // test runs on.
    static const ClassificationDict& Table(const char* systemKey)
    {
        const ClassificationDict* table = Cache().classificationByName.GetPtr(systemKey);
        EXPECT_NE(table, nullptr) << systemKey;
        static const ClassificationDict none;
        return table != nullptr ? *table : none;
    }
};

TEST_F(ClassificationCache, SystemsAreKeyedByNameAndByNameWithVersion)
{
    Load("classifications.json");
    // Left over on purpose: the fill has to empty the paths as well as build the tables.
    Cache().classificationPaths.Push("stale");
    FillClassificationCache(Cache());
    EXPECT_TRUE(Cache().classificationRead);
    EXPECT_TRUE(Cache().classificationOk);
    EXPECT_TRUE(Cache().classificationPaths.IsEmpty());

    // A system without items gets no key; a name is trimmed only after the version is joined on.
    std::string keys;
    for (const auto& entry : Cache().classificationByName) keys += entry.key.ToUtf8() + "|";
    // Each key is the lower-case name, alone or with " v" and the version. The last one has two
    // blanks because the name's own trailing blank is followed by the blank of " v", with no
    // version behind it. Trimming the name first would give "own v".
    EXPECT_EQ(keys, "classes|classes v1.0|@quill_mark_class@|classes v2.0|own|own  v|");

    // The bare name stands for the first edition read; both keys of it hold equal tables.
    EXPECT_EQ(Table("classes").Get("walls").system.guid, kClassesV1);
    EXPECT_EQ(Table("classes v1.0").GetSize(), Table("classes").GetSize());
    EXPECT_EQ(Table("classes v2.0").Get("walls").system.guid, kClassesV2);

    // Each system's table can be asked for the system itself under this key. The entry carries the
    // system's data with a null item guid, so a caller must not take it for a real item.
    const ClassificationValues& own = Table("classes").Get("@system@");
    EXPECT_EQ(own.item.guid, APINULLGuid);
    EXPECT_TRUE(own.item.id.IsEmpty());
    EXPECT_EQ(own.system.description, "First edition");
    EXPECT_EQ(own.system.editionDate, 1619827200u);

    // The key is lower case while the item keeps its id as written. parentKey names the entry one
    // level up and is empty at the root, and GetClassificationPath climbs along it.
    const ClassificationValues& beam = Table("classes").Get("walls.ext.beam");
    EXPECT_EQ(beam.item.id, "Walls.Ext.BeAm");
    EXPECT_EQ(beam.parentKey, "walls.ext");
    EXPECT_EQ(beam.ownKey, "walls.ext.beam");
    EXPECT_TRUE(Table("classes").Get("walls").parentKey.IsEmpty());
}

// No fill is called here, so the first lookup has to see to the cache itself.
TEST_F(ClassificationCache, LookupsBySystemKeyAndItemKey)
{
    Load("classifications.json");
    struct Case {
        const char* system;
        const char* item;
        API_Guid expected;
    };
    // The caller has to bring lower-case keys, as the lookup does not convert them. Anything not
    // found gives a null guid and no error, be it a system without items or an edition without a
    // marked item.
    const Case cases[] = {
        {"classes", "walls", kWallsV1},
        {"classes v1.0", "walls.ext", kWallsExt},
        {"classes v2.0", "walls", kWallsV2},
        {"classes", "walls.ext.beam", kBeam},
        {"classes", "Walls.Ext.BeAm", APINULLGuid},  // keys are lower case
        {"Classes", "walls", APINULLGuid},
        {"own", "plain", kPlain},
        {"own  v", "mine", kMine},
        {"empty", "@system@", APINULLGuid},
        {"classes", "@quill_mark_class@", APINULLGuid},
        // Of two marked items of one system the last one read wins; the first system with one
        // gives the add-on's class item.
        {"classes v2.0", "@quill_mark_class@", kAutoB},
        {"own", "@quill_mark_class@", kMine},
        {"@quill_mark_class@", "@quill_mark_class@", kAutoB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetClassificationItemGuid(c.system, c.item), c.expected) << c.system << " / " << c.item;

    // The marker has a table of its own with a single entry. It is filed under the marker key
    // instead of its id and has no parent, but its item and system are still the real ones.
    const ClassificationValues& marker = Table("@quill_mark_class@").Get("@quill_mark_class@");
    EXPECT_EQ(Table("@quill_mark_class@").GetSize(), 1u);
    EXPECT_EQ(marker.ownKey, "@quill_mark_class@");
    EXPECT_TRUE(marker.parentKey.IsEmpty());
    EXPECT_EQ(marker.item.id, "Auto-B");
    EXPECT_EQ(marker.system.guid, kClassesV2);
}

// Both guids have to fit. kWallsV2 exists, yet asking for it in the first edition gives an empty
// item, as does any item asked for in a system without a table.
TEST_F(ClassificationCache, LookupsByGuids)
{
    Load("classifications.json");
    EXPECT_EQ(GetClassificationItemByGuids(kClassesV1, kBeam).id, "Walls.Ext.BeAm");
    EXPECT_EQ(GetClassificationItemByGuids(kClassesV2, kWallsV2).guid, kWallsV2);
    EXPECT_EQ(GetClassificationItemByGuids(kClassesV2, kAutoB).id, "Auto-B");
    EXPECT_EQ(GetClassificationItemByGuids(kClassesV1, kWallsV2).guid, APINULLGuid);
    EXPECT_EQ(GetClassificationItemByGuids(kEmpty, kBeam).guid, APINULLGuid);

    // A system is indexed under the first of its keys met.
    EXPECT_EQ(GetClassificationSystemName(kClassesV1), "classes");
    // The bare name was taken by the first edition, so the second is known only by its name with
    // version.
    EXPECT_EQ(GetClassificationSystemName(kClassesV2), "classes v2.0");
    EXPECT_EQ(GetClassificationSystemName(kOwn), "own");
    EXPECT_EQ(GetClassificationSystemName(kEmpty), "");
}

// The path is built from the item up to the root, each id being put in front of the text already
// there. Starting from "tail", Walls.Ext gives "Walls.Ext/tail" and then "Walls/Walls.Ext/tail".
// An item not in the table leaves the text alone.
TEST_F(ClassificationCache, PathsListIdsFromTheRoot)
{
    Load("classifications.json");
    // Table does not fill the cache, so this has to come first.
    ASSERT_TRUE(EnsureClassificationCache());
    const ClassificationDict& table = Table("classes");
    struct Case {
        const char* itemId;
        const char* before;
        const char* expected;
    };
    const Case cases[] = {
        {"WALLS.EXT.BEAM", "", "Walls/Walls.Ext/Walls.Ext.BeAm"},  // shown in the tree's own case
        {"Walls", "", "Walls"},
        {"Walls.Ext", "tail", "Walls/Walls.Ext/tail"},
        {"walls.ext.beam", "", "Walls/Walls.Ext/Walls.Ext.BeAm"},
        {"Nowhere", "kept", "kept"},
    };
    for (const Case& c : cases) {
        API_ClassificationItem item;
        // Only the id is set: the entry is found by its lower-case id and not by a guid.
        item.id = c.itemId;
        GS::UniString path = c.before;
        GetClassificationPath(item, table, path);
        EXPECT_EQ(path, c.expected) << c.itemId;
    }

    // A table whose parents run in a loop still gives a path.
    ClassificationDict loop;
    API_ClassificationItem a;
    a.id = "A";
    API_ClassificationItem b;
    b.id = "B";
    // The last two values are the parent's key and the entry's own key, so a hangs under b and b
    // under a.
    loop.Add("a", ClassificationValues{{}, a, "b", "a"});
    loop.Add("b", ClassificationValues{{}, b, "a", "b"});
    GS::UniString path;
    GetClassificationPath(a, loop, path);
    // Climbing from a gives "A", then "B/A". The next parent would be a again, and there the climb
    // ends.
    EXPECT_EQ(path, "B/A");
}

TEST_F(ClassificationCache, AutoclassOnlyForElementsWithoutAnyClassification)
{
    Load("classifications.json");
    // Taken beforehand, so the comparison shows that no item was added, removed or replaced.
    const auto classed = ItemsOf("W-CLASSED");
    const auto own = ItemsOf("W-OWN");
    AutoclassInStep(Id("W-CLASSED"));
    AutoclassInStep(Id("W-OWN"));
    EXPECT_TRUE(ItemsOf("W-CLASSED") == classed);
    EXPECT_TRUE(ItemsOf("W-OWN") == own);

    AutoclassInStep(Id("O-BARE"));
    const auto bare = ItemsOf("O-BARE");
    ASSERT_EQ(bare.GetSize(), 1u);
    // The pair holds the system first and the item second. Both come from the marker entry, which
    // belongs to the second edition.
    EXPECT_EQ(bare[0].first, kClassesV2);
    EXPECT_EQ(bare[0].second, kAutoB);
    // Checked before the locked element is tried, so the error found further down can only come
    // from that one.
    EXPECT_TRUE(Host::GetReportText().empty());

    AutoclassInStep(Id("O-LOCKED"));
    EXPECT_TRUE(ItemsOf("O-LOCKED").IsEmpty());
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("!! ERROR !!SetAutoclass: ACAPI_Element_AddClassificationItem"), std::string::npos)
        << report;
}

// A project without a marked item is read properly and the cache counts as good. There is just no
// item to give, so the element stays unclassified.
TEST_F(ClassificationCache, AutoclassNeedsAClassItem)
{
    LoadText(R"({"classifications": [{"name": "C", "items": [{"id": "A", "description": "no mark"}]}],
                 "elements": [{"type": "Wall", "id": "W"}]})");
    AutoclassInStep(Id("W"));
    EXPECT_TRUE(ItemsOf("W").IsEmpty());
    EXPECT_TRUE(Cache().classificationOk);
    EXPECT_FALSE(Cache().classificationByName.ContainsKey("@quill_mark_class@"));
}

TEST_F(ClassificationCache, AProjectWithoutItemsIsReadOnceUntilTheNextFill)
{
    LoadText(R"({"classifications": [{"name": "C"}]})");
    EXPECT_FALSE(EnsureClassificationCache());
    // Read, but without success. This flag keeps the next lookup from reading the project again.
    EXPECT_TRUE(Cache().classificationRead);

    Host::Model::ClassificationItem item;
    item.guid = G("C1A55000-0000-4000-8000-0000000000F1");
    item.system = Host::GetProject().classificationSystems.begin()->key;
    item.id = "New";
    // Put straight into the host's project, so the add-on is not told about the change.
    Host::GetProject().classificationItems.Add(item.guid, item);
    // Still not found, since the lookup relies on the earlier read. Whoever changes the
    // classifications has to call the fill again.
    EXPECT_EQ(GetClassificationItemGuid("c", "new"), APINULLGuid);

    FillClassificationCache(Cache());
    EXPECT_EQ(GetClassificationItemGuid("c", "new"), item.guid);
}

}  // namespace
