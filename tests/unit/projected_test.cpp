/*
 * Checks how a projected map gives names to query expressions and when those names can be read. An
 * entry made by project or project_as is pending at first: already_projected reports it, exists
 * does not. mark_available turns the pending entries into the available ones and drops the earlier
 * available ones, apart from _id. project_all carries available entries over to the next round,
 * unproject gives up pending names, and project adds a number when another expression still holds
 * the name.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../common/test_session.h"
#include "projected.h"
#include "query/expr.h"
#include "schema/schema.h"

namespace tarnelsql {
namespace {

using query::expr;

class projected_map : public ::testing::Test {
protected:
    expr::const_pointer field(const std::string& name) {
        return std::make_shared<expr>(s, query::collection(), nullptr, name);
    }
    expr::const_pointer number(int n) { return std::make_shared<expr>(s, query::collection(), n); }

    test_session s{std::make_shared<schema::schema>()};
    projected p;
};

// Without an entry the name comes from the expression itself: a number has none and gives an empty
// text, a field's dots become double underscores, and rh puts a $ in front.
TEST_F(projected_map, lh_of_unknown_expressions) {
    EXPECT_EQ(p.lh(*number(5)), "");
    EXPECT_EQ(p.lh(*field("a.b")), "a__b");
    EXPECT_EQ(p.rh(*field("a")), "$a");
    EXPECT_FALSE(p.exists(*field("a")));
}

// Only a name that begins with the implied prefix, a dot and a $ is shortened: "c.$x.y" becomes
// "x.y". "cx.$y" merely starts with the same letter and "c.x" has no $, so both stay whole.
TEST_F(projected_map, lh_strips_the_implied_prefix) {
    const auto x = field("x"), y = field("y"), z = field("z");
    p.project_as(*x, "c.$x.y");
    p.project_as(*y, "cx.$y");
    p.project_as(*z, "c.x");
    p.mark_available();
    p.imply("c");
    EXPECT_EQ(p.lh(*x), "x.y");
    EXPECT_EQ(p.lh(*y), "cx.$y");
    EXPECT_EQ(p.lh(*z), "c.x");
    EXPECT_EQ(p.rh(*x), "$x.y");
}

TEST_F(projected_map, pending_entries_are_not_read) {
    const auto five = number(5);
    p.project_as(*five, "_0000");
    EXPECT_TRUE(p.already_projected(*five));
    EXPECT_FALSE(p.exists(*five));
    EXPECT_EQ(p.lh(*five), "");
    p.mark_available();
    EXPECT_TRUE(p.exists(*five));
    // The entry has moved rather than been copied, so nothing is pending any more.
    EXPECT_FALSE(p.already_projected(*five));
    EXPECT_EQ(p.lh(*five), "_0000");
}

TEST_F(projected_map, project_with_and_without_prefix) {
    const auto a = field("a"), b = field("b");
    EXPECT_EQ(p.project(*a, ""), "a");
    EXPECT_EQ(p.project(*b, "g"), "g.b");
    p.mark_available();
    EXPECT_EQ(p.lh(*a), "a");
    EXPECT_EQ(p.lh(*b), "g.b");
}

TEST_F(projected_map, different_expressions_with_one_name_get_suffixes) {
    // Fields of one alias in different databases print alike.
    const auto a1 = std::make_shared<expr>(s, query::collection("db1", "t", "t"), nullptr, "a");
    const auto a2 = std::make_shared<expr>(s, query::collection("db2", "t", "t"), nullptr, "a");
    const auto a3 = std::make_shared<expr>(s, query::collection("db3", "t", "t"), nullptr, "a");
    // The test depends on this pair of facts: equal printed names make the clash, different keys
    // make them separate expressions.
    ASSERT_EQ(a1->repr(), a2->repr());
    ASSERT_NE(a1->key(), a2->key());
    EXPECT_EQ(p.project(*a1, "g"), "g.t||a");
    EXPECT_EQ(p.project(*a2, "g"), "g.t||a#2");
    p.mark_available();
    // The first two names are now held by available entries, and these count as well, so the third
    // expression gets #3.
    EXPECT_EQ(p.project(*a3, "g"), "g.t||a#3");
    // the same expression again keeps its own name
    EXPECT_EQ(p.project(*a1, "g"), "g.t||a");
}

// The names in use are looked up in an index: a name given up by renaming, unprojecting or
// leaving the available entries is free again, one still held anywhere is not.
TEST_F(projected_map, names_given_up_are_free_again) {
    const auto a1 = std::make_shared<expr>(s, query::collection("db1", "t", "t"), nullptr, "a");
    const auto a2 = std::make_shared<expr>(s, query::collection("db2", "t", "t"), nullptr, "a");
    const auto a3 = std::make_shared<expr>(s, query::collection("db3", "t", "t"), nullptr, "a");
    EXPECT_EQ(p.project(*a1, "g"), "g.t||a");
    // The rename frees "g.t||a" at once, so a2 can take it without a number.
    p.project_as(*a1, "elsewhere");
    EXPECT_EQ(p.project(*a2, "g"), "g.t||a");
    // Gives up all pending names below "g", here the one a2 has just taken.
    p.unproject("g");
    EXPECT_EQ(p.project(*a3, "g"), "g.t||a");
    p.mark_available();
    // available now: a1 "elsewhere", a3 "g.t||a"
    EXPECT_EQ(p.project(*a2, "g"), "g.t||a#2");
    // Only the pending name of a3 changes here; its available entry holds "g.t||a" until the next
    // mark_available.
    p.project_as(*a3, "moved");
    p.mark_available();
    // Nothing is pending at this second call, so the available entries go and no new ones replace
    // them.
    p.mark_available();
    // nothing is held any more
    EXPECT_EQ(p.project(*a1, "g"), "g.t||a");
    p.project_all();
    // The pending entry of a1 has survived project_all and still holds the plain name.
    EXPECT_EQ(p.project(*a2, "g"), "g.t||a#2");
}

// The index is made when a name is first numbered: what happened to the names before then
// (renamed, unprojected, made available) counts just the same.
TEST_F(projected_map, names_held_before_the_first_numbering_count) {
    const auto a1 = std::make_shared<expr>(s, query::collection("db1", "t", "t"), nullptr, "a");
    const auto a2 = std::make_shared<expr>(s, query::collection("db2", "t", "t"), nullptr, "a");
    const auto b = field("b"), c = field("c"), d = field("d");
    // project_as takes names as they are given, without numbering, so all these changes happen
    // before the first call of project in the loop below.
    p.project_as(*a1, "g.t||a");
    p.project_as(*b, "g.b");
    p.project_as(*b, "renamed");
    p.project_as(*c, "gone");
    p.unproject("gone");
    p.mark_available();
    p.project_as(*d, "pending");
    struct name_case {
        expr::const_pointer e;
        std::string prefix, name;
    };
    // The rows run in order on one map and each adds a pending entry, so a new row can meet names
    // taken by earlier ones.
    const name_case cases[] = {
        {a2, "g", "g.t||a#2"},                // held by an available entry
        {field("b"), "g", "g.b"},             // given up by renaming
        {field("renamed"), "", "renamed#2"},  // its new name is held
        {field("gone"), "", "gone"},          // given up by unprojecting
        {field("pending"), "", "pending#2"},  // held by a pending entry
    };
    for (const auto& one : cases) EXPECT_EQ(p.project(*one.e, one.prefix), one.name) << one.name;
}

TEST_F(projected_map, unproject_by_name_and_path) {
    const auto a = field("a"), b = field("b"), c = field("c");
    p.project_as(*a, "_id");
    p.project_as(*b, "_id.x");
    p.project_as(*c, "_idx");
    // Removes "_id" itself and the path "_id.x" below it; "_idx" only shares the first letters and
    // stays.
    p.unproject("_id");
    EXPECT_FALSE(p.already_projected(*a));
    EXPECT_FALSE(p.already_projected(*b));
    EXPECT_TRUE(p.already_projected(*c));
}

TEST_F(projected_map, mark_available_twice_keeps_only_id_entries) {
    const auto id = field("_id"), a = field("a");
    p.project_as(*id, "_id");
    p.project_as(*a, "a");
    p.mark_available();
    EXPECT_TRUE(p.exists(*id));
    EXPECT_TRUE(p.exists(*a));
    // With nothing pending, this would empty the map, but the _id entry is kept.
    p.mark_available();
    EXPECT_TRUE(p.exists(*id));
    EXPECT_FALSE(p.exists(*a));
}

// A name set by project_as wins in either order: set before project_all it is not overwritten by
// the old name, set afterwards it replaces the one carried over.
TEST_F(projected_map, project_all_then_project_as_takes_the_new_name) {
    const auto a = field("a"), b = field("b");
    p.project_as(*a, "a");
    p.project_as(*b, "b");
    p.mark_available();
    p.project_as(*a, "_0001");
    p.project_all();
    p.mark_available();
    EXPECT_EQ(p.lh(*a), "_0001");
    EXPECT_EQ(p.lh(*b), "b");

    p.project_all();
    p.project_as(*b, "_0002");
    p.mark_available();
    EXPECT_EQ(p.lh(*b), "_0002");
}

TEST_F(projected_map, copies_are_independent) {
    const auto a = field("a");
    p.project_as(*a, "x");
    p.mark_available();
    projected copy = p;
    copy.project_as(*a, "y");
    copy.mark_available();
    EXPECT_EQ(p.lh(*a), "x");
    EXPECT_EQ(copy.lh(*a), "y");
}

TEST_F(projected_map, copies_keep_their_names_taken_after_the_original_is_gone) {
    const auto a = field("a"), b = field("b");
    auto original = std::make_unique<projected>();
    original->project_as(*a, "x");
    original->mark_available();
    original->project_as(*b, "y");
    // Copy construction and assignment are separate operations, so both are tried, each with "x"
    // held by an available entry and "y" by a pending one.
    projected copy = *original;
    projected assigned;
    assigned = *original;
    // The original goes before the copies are used, so a copy that still leaned on its data would
    // show here.
    original.reset();
    for (auto* map : {&copy, &assigned}) {
        EXPECT_EQ(map->project(*field("x"), ""), "x#2");
        EXPECT_EQ(map->project(*field("y"), ""), "y#2");
        map->unproject("y");
        // Field y was given "y#2" two steps earlier; once unproject has freed the plain name,
        // projecting it again yields "y".
        EXPECT_EQ(map->project(*field("y"), ""), "y");
    }
}

TEST_F(projected_map, pending_only_keeps_pending_entries_and_prefix) {
    const auto a = field("a"), b = field("b");
    p.project_as(*a, "x");
    p.mark_available();
    p.project_as(*b, "y");
    p.imply("c");
    // Gives a separate map: the available entry of `a` is missing from it but is still in `p` at
    // the end of the test.
    projected pending = p.pending_only();
    EXPECT_FALSE(pending.exists(*a));
    EXPECT_TRUE(pending.already_projected(*b));
    EXPECT_EQ(pending._implied, "c");
    // The pending name still counts as taken; the available one is gone.
    EXPECT_EQ(pending.project(*field("y"), ""), "y#2");
    EXPECT_EQ(pending.project(*field("x"), ""), "x");
    pending.mark_available();
    EXPECT_EQ(pending.lh(*b), "y");
    EXPECT_TRUE(p.exists(*a));
}

}  // namespace
}  // namespace tarnelsql
