/*
 * Pins the numbers, names and predicates of the pipeline steps. One table lists the expected
 * answers by integer value, including two values outside the range, and a second test checks that
 * steps() returns the steps in numeric order.
 */
#include <gtest/gtest.h>

#include "stage/step.h"

namespace tarnelsql::stage {
namespace {

// `match` is the expected answer of both is_match and is_query, which agree on each row.
struct step_case {
    int value;
    const char* name;
    bool match;
};

// One row per value, and one past the end.
const step_case cases[] = {
    {0, "early match", true},
    {1, "unwind", true},
    {2, "match fact where", true},
    {3, "group fact", false},
    {4, "match fact having", true},
    {5, "join", false},
    {6, "join selector", true},
    {7, "join having", true},
    {8, "group mix", false},
    {9, "match mix", true},
    {10, "window", false},
    {11, "sort", false},
    {12, "limit all", false},
    {13, "project", false},
    {14, "distinct", false},
    {15, "limit distinct", false},
    {16, "out", false},
    {17, "union", false},
    {18, "none", false},
    {19, "NOT FOUND", false},
    {-1, "NOT FOUND", false},
};

TEST(stage_step, names_and_predicates) {
    for (const auto& c : cases) {
        const auto s = static_cast<step>(c.value);
        EXPECT_EQ(to_string(s), c.name) << c.value;
        EXPECT_EQ(is_match(s), c.match) << c.value;
        EXPECT_EQ(is_query(s), c.match) << c.value;
    }
}

TEST(stage_step, steps_in_ascending_order) {
    const auto all = steps();
    ASSERT_EQ(all.size(), 19u);
    EXPECT_EQ(all.front(), step::early_match);
    EXPECT_EQ(all.back(), step::none);
    // Position and value must be equal, so the list has no gap and no duplicate from 0 to 18.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(static_cast<int>(all[i]), static_cast<int>(i));
}

}  // namespace
}  // namespace tarnelsql::stage
