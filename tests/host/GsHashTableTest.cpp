// The host's hash tables and sets search small contents in order and build their index only as
// they grow: whatever the size, and across that change, they must find, overwrite, delete and
// enumerate exactly as a plain list of pairs in insertion order does.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "API/APIGuid.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"

namespace {

API_Guid GuidOf(int n)
{
    API_Guid guid;
    guid.time_low = static_cast<UInt32>(n * 2654435761u);
    guid.node[5] = static_cast<UChar>(n);
    return guid;
}

GS::UniString TextOf(int n) { return GS::UniString(("key " + std::to_string(n)).c_str()); }

// Random adds, overwrites, deletes and clears over a key range wide enough to cross the size at
// which the index is built, both ways; every lookup and the order compared with the plain list.
template <class Key, class MakeKey>
void CompareTableWithList(MakeKey makeKey, unsigned seed)
{
    std::mt19937 random(seed);
    GS::HashTable<Key, int> table;
    std::vector<std::pair<Key, int>> list;
    const auto find = [&list](const Key& key) {
        return std::find_if(list.begin(), list.end(), [&key](const auto& p) { return p.first == key; });
    };
    for (int step = 0; step < 4000; ++step) {
        const int n = static_cast<int>(random() % 40);
        const Key key = makeKey(n);
        switch (random() % 10) {
            case 0:
            case 1:
            case 2: {
                const bool added = table.Add(key, step);
                EXPECT_EQ(added, find(key) == list.end());
                if (added) list.emplace_back(key, step);
                break;
            }
            case 3:
            case 4:
                table.Put(key, step);
                if (auto it = find(key); it != list.end())
                    it->second = step;
                else
                    list.emplace_back(key, step);
                break;
            case 5:
            case 6: {
                const bool deleted = table.Delete(key);
                auto it = find(key);
                EXPECT_EQ(deleted, it != list.end());
                if (it != list.end()) list.erase(it);
                break;
            }
            case 7:
                if (random() % 50 == 0) {
                    table.Clear();
                    list.clear();
                }
                break;
            case 8: {
                GS::HashTable<Key, int> copy = table;  // copies and moves keep their index
                table = std::move(copy);
                break;
            }
            default: break;
        }
        ASSERT_EQ(table.GetSize(), list.size()) << "step " << step;
        for (int probe = 0; probe < 40; ++probe) {
            const Key k = makeKey(probe);
            const auto it = find(k);
            const int* value = table.GetPtr(k);
            ASSERT_EQ(value != nullptr, it != list.end()) << "step " << step << " key " << probe;
            if (value != nullptr) {
                ASSERT_EQ(*value, it->second);
            }
        }
        UIndex i = 0;
        for (const auto& pair : table) {
            ASSERT_TRUE(pair.key == list[i].first);
            ASSERT_EQ(pair.value, list[i].second);
            ++i;
        }
    }
}

TEST(GsHashTableTest, SmallAndIndexedTablesBehaveAsAListOfPairs)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        CompareTableWithList<API_Guid>(GuidOf, seed);
        CompareTableWithList<GS::UniString>(TextOf, seed);
        CompareTableWithList<Int32>([](int n) { return static_cast<Int32>(n); }, seed);
    }
}

TEST(GsHashTableTest, SetsFindAndOrderAsAList)
{
    std::mt19937 random(7);
    GS::HashSet<API_Guid> set;
    std::vector<API_Guid> list;
    for (int step = 0; step < 3000; ++step) {
        const API_Guid item = GuidOf(static_cast<int>(random() % 40));
        const auto it = std::find(list.begin(), list.end(), item);
        if (random() % 3 != 0) {
            EXPECT_EQ(set.Add(item), it == list.end());
            if (it == list.end()) list.push_back(item);
        } else {
            EXPECT_EQ(set.Delete(item), it != list.end());
            if (it != list.end()) list.erase(it);
        }
        ASSERT_EQ(set.GetSize(), list.size());
        for (int probe = 0; probe < 40; ++probe)
            ASSERT_EQ(set.Contains(GuidOf(probe)), std::find(list.begin(), list.end(), GuidOf(probe)) != list.end());
        ASSERT_TRUE(std::equal(set.begin(), set.end(), list.begin(), list.end()));
    }
}

// A key handed in is often the stored one itself (deleting while walking a table's own keys):
// the rest must stay findable once it is gone, indexed or not.
TEST(GsHashTableTest, DeletingByTheStoredKeyLeavesTheRestFindable)
{
    for (const int size : {5, 30}) {
        SCOPED_TRACE(size);
        GS::HashTable<GS::UniString, int> table;
        GS::HashSet<API_Guid> set;
        for (int n = 0; n < size; ++n) {
            table.Add(TextOf(n), n);
            set.Add(GuidOf(n));
        }
        for (int n = 0; n < size; ++n) {
            ASSERT_TRUE(table.Delete(table.begin()->key));
            ASSERT_TRUE(set.Delete(*set.begin()));
            for (int rest = n + 1; rest < size; ++rest) {
                ASSERT_EQ(table.Get(TextOf(rest)), rest);
                ASSERT_TRUE(set.Contains(GuidOf(rest)));
            }
        }
        EXPECT_TRUE(table.IsEmpty());
        EXPECT_TRUE(set.IsEmpty());
    }
}

}  // namespace
