/*
 * Runs one NameHashTable beside a std::map with the same 64-bit keys through five rounds of
 * filling, changing and clearing, then checks a table that had nothing added. The table is kept
 * from round to round, so a value surviving Clear would show up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "KnownPoints.h"
#include "NameHashTable.h"

namespace {

// Checked against std::map through adds, finds and clears of names alike
// ("P1".."P9999", whose hashes differ in few bits) and of random keys, so
// that slots taken by other names, growth and clears all happen.
TEST(NameHashTable, FindsWhatWasAddedSinceTheLastClearAndNothingElse) {
    NameHashTable<int> table;
    std::map<std::uint64_t, int> expected;
    // The fixed seed gives the same keys on every run.
    std::mt19937_64 random(7);
    for (int round = 0; round < 5; ++round) {
        // The counts are 5000, 10000, 3, 20000 and 25000: round 2 puts three names into a table
        // that has held 10000.
        const int count = round == 2 ? 3 : 5000 * (round + 1);
        for (int i = 0; i < count; ++i) {
            const std::uint64_t key = round % 2 == 0 ? NameHash("P" + std::to_string(i)) : random();
            // Add gets each key at most once between clears.
            if (expected.count(key)) continue;
            table.Add(key, i + round);
            expected[key] = i + round;
        }
        ASSERT_EQ(table.size(), expected.size());
        for (const auto& [key, value] : expected) {
            const int* found = table.Find(key);
            ASSERT_NE(found, nullptr) << "round " << round;
            EXPECT_EQ(*found, value);
        }
        EXPECT_EQ(table.Find(NameHash("never added")), nullptr);
        std::size_t visited = 0;
        table.ForEachValue([&](int& value) {
            ++visited;
            // The values come by reference, so Find must return the changed ones afterwards.
            value += 1000000;
        });
        EXPECT_EQ(visited, expected.size());
        for (const auto& [key, value] : expected) EXPECT_EQ(*table.Find(key), value + 1000000);

        table.Clear();
        EXPECT_EQ(table.size(), 0u);
        for (const auto& [key, value] : expected) ASSERT_EQ(table.Find(key), nullptr);
        table.ForEachValue([&](int&) { ADD_FAILURE() << "a value left after Clear"; });
        // Emptied last, because the checks after Clear still need the round's keys.
        expected.clear();
    }
}

TEST(NameHashTable, AnEmptyTableFindsNothing) {
    NameHashTable<double> table;
    EXPECT_EQ(table.Find(0), nullptr);
    table.Clear();
    EXPECT_EQ(table.Find(NameHash("P1")), nullptr);
    EXPECT_EQ(table.size(), 0u);
}

}  // namespace
