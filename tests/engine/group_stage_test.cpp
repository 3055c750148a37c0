// The group stage on its own, for what the printed goldens of one table cannot show: the
// grouping before a join and after it.
#include <functional>

#include "builder_fixture.h"
#include "exception.h"
#include "mongocxx/pipeline.h"
#include "stage/group.h"

namespace tarnelsql::builder_test {
namespace {

using stage::step;

// Runs the group stage apart from the pipeline around it. The tests call read() first, which sets
// the tree, then build() for each step they want to see; pick and names come from the fixture.
class group_stage : public builder_fixture {
protected:
    // The stages the group stage of `group_step` appends, one line each.
    std::vector<std::string> build(step group_step) {
        // The stage object is new in each call, but names is the fixture's and outlives it, so a
        // test can look up afterwards where an expression is found once the group is built.
        stage::group g(group_step, *tree, *pick, names);
        g.build();
        mongocxx::pipeline p;
        g.append_to(p);
        std::vector<std::string> lines;
        for (const auto& stage : p.view_array()) lines.push_back(one_line(stage.get_document().value));
        return lines;
    }

    void read(const std::string& sql, bool group_first = false) { tree = &parse(sql, group_first); }

    // Null until read() runs, and build() dereferences it, so read() comes first. It points at the
    // tree that parse() returns by reference and does not own it.
    const query::tree* tree = nullptr;
};

TEST_F(group_stage, grouping_before_the_join_keeps_the_dimension_names) {
    read("SELECT f.a, SUM(f.price) FROM f, d WHERE f.d_id = d.id AND d.x = 1 GROUP BY f.a, f.d_id", true);
    // A fatal check, because the stages expected below make sense only when the grouping was
    // picked to run before the join.
    ASSERT_TRUE(pick->is_group_fact_exist);
    // The same statement must not be grouped a second time after the join, so this step appends
    // nothing.
    EXPECT_TRUE(build(step::group_mix).empty());
    const auto stages = build(step::group_fact);
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0], R"x({ "$group" : { "_id" : { "a" : "$a", "d_id" : "$d_id" }, )x"
                         R"x("sum(price)" : { "$sum" : "$price" } } })x");
    // The join reads the fact's key from the group and the dimension's fields as before.
    for (const auto& [key, atom] : tree->_atoms) {
        // build_name(false) gives the bare column for the fact table, as in "d_id", and table and
        // column joined by "||" for the dimension, as in "d||x".
        const query::expr& e = *atom.expression;
        if (e.build_name(false) == "d_id") {
            EXPECT_EQ(names.lh(e), "_id.d_id");
        }
        if (e.build_name(false) == "d||x") {
            EXPECT_EQ(names.lh(e), "d.$x");
        }
        if (e.build_name(false) == "d||id") {
            EXPECT_EQ(names.lh(e), "d.$id");
        }
    }
}

TEST_F(group_stage, row_conditions_after_the_join_are_matched_before_grouping) {
    // The condition f.a + d.x > 3 needs columns of both tables, so it can be tested only on joined
    // rows.
    read("SELECT d.x, COUNT(*) FROM f, d WHERE f.d_id = d.id AND f.a + d.x > 3 GROUP BY d.x HAVING COUNT(*) > 1");
    ASSERT_FALSE(pick->is_group_fact_exist);
    EXPECT_TRUE(build(step::group_fact).empty());
    const auto stages = build(step::group_mix);
    ASSERT_EQ(stages.size(), 2u);
    // Beside the comparison itself stands one "greater than null" test for each column in the sum,
    // so a row with a null in either column is dropped.
    EXPECT_EQ(stages[0],
              R"x({ "$match" : { "$and" : [ { "$expr" : { "$gt" : [ { "$add" : [ "$a", "$d.$x" ] }, 3 ] } }, )x"
              R"x({ "$expr" : { "$gt" : [ "$a", null ] } }, { "$expr" : { "$gt" : [ "$d.$x", null ] } } ] } })x");
    // rfind with position 0 tests for a prefix; the rest of the group document is left open here.
    EXPECT_EQ(stages[1].rfind(R"x({ "$group" : { "_id" : "$d.$x", )x", 0), 0u) << stages[1];
    // HAVING travels inside the group document under "$having", which is why two stages are
    // expected and not three.
    EXPECT_NE(stages[1].find(R"x("$having" : { "count(*)" : { "$gt" : 1 } })x"), std::string::npos) << stages[1];
}

TEST_F(group_stage, having_without_group_by_beside_a_window_is_refused) {
    read("SELECT COUNT(*), ROW_NUMBER() OVER (ORDER BY a) FROM f HAVING COUNT(*) > 1");
    try {
        build(step::group_mix);
        // FAIL() records the failure and returns from the test, so reaching it means that build()
        // accepted the statement.
        FAIL() << "no error";
    } catch (const tarnelsql::exception& e) {
        EXPECT_EQ(e.to_string(), "ERROR 1149 (TLX20): Syntax Error: cannot have a WINDOW with having and no GROUP");
    }
}

}  // namespace
}  // namespace tarnelsql::builder_test
