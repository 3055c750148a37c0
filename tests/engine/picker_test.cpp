// The stage picker's assignment for statements parsed by the real engine.
#include <algorithm>

#include "builder_fixture.h"

namespace tarnelsql::builder_test {
namespace {

using stage::step;

// Parses statements with the real engine through builder_fixture and checks at which step the
// stage picker puts their filters, group keys, window functions, joined collections and carried
// expressions. A test calls parse(), then reads the answer from pick, so the expectations for one
// statement must stand before the next parse(). The small helpers turn what pick returns into
// names or aliases, so that a failed comparison prints readable text and the order within a step
// is checked too.
class picker_test : public builder_fixture {
protected:
    // The canonical names recorded at `at_step`, in order.
    std::vector<std::string> at(step at_step) const {
        std::vector<std::string> found;
        for (const auto& e : pick->get_expressions(at_step)) found.push_back(e->repr());
        return found;
    }
    std::vector<std::string> filters(step at_step) const {
        std::vector<std::string> found;
        for (const auto& f : pick->get_filters(at_step)) found.push_back(f.expression()->repr());
        return found;
    }
    // Narrows the list to the filters filed under one collection. The join steps are checked this
    // way, because the collection a filter is filed under matters there as much as the step.
    std::vector<std::string> filters(step at_step, const std::string& alias) const {
        std::vector<std::string> found;
        for (const auto& f : pick->get_filters(at_step, collection_of(alias))) found.push_back(f.expression()->repr());
        return found;
    }
    // The alias serves as both the second and the third argument, so lookups fit the statements
    // here, which give their tables no separate alias.
    query::collection collection_of(const std::string& alias) const { return query::collection("test", alias, alias); }
    std::vector<std::string> joined(const std::string& alias) const {
        std::vector<std::string> found;
        for (const auto& c : pick->get_joined(collection_of(alias))) found.push_back(c.alias);
        return found;
    }
    // The step of every filter of the tree, in tree order, as "step" or "step alias".
    std::vector<std::string> placement() const {
        std::vector<std::string> out;
        for (const auto& line : pick->dump()) {
            if (line.rfind("  ", 0) == 0) out.push_back(line.substr(2));
        }
        return out;
    }
};

// One statement and the outcome expected for it. The keys are counted at the fact group step if
// the picker reports a fact group, otherwise at the mixed group step.
struct distinct_case {
    std::string sql;
    bool distinct_stage;
    std::size_t keys;
    bool group_fact;
};

// One plain column turns DISTINCT into a single group key, so no distinct stage is needed. Two
// columns, an expression or a HAVING take the stage instead. With GROUP BY a, b both appear: the
// groups (1, 1) and (1, 2) each yield a = 1, so grouping alone would leave duplicates.
const distinct_case distinct_cases[] = {
    {"SELECT DISTINCT a FROM f", false, 1, true},
    {"SELECT DISTINCT a, b FROM f", true, 0, false},
    {"SELECT DISTINCT a + 1 FROM f", true, 0, false},
    {"SELECT DISTINCT a FROM f GROUP BY a, b", true, 2, true},
    {"SELECT DISTINCT a FROM f HAVING SUM(b) > 1", true, 0, false},
    {"SELECT a FROM f", false, 0, false},
};

TEST_F(picker_test, turns_distinct_into_a_group_key_or_the_distinct_stage) {
    for (const auto& c : distinct_cases) {
        parse(c.sql);
        EXPECT_EQ(pick->use_distinct_stage, c.distinct_stage) << c.sql;
        // Keys sit at one of the two group steps, so the step is chosen by the flag. For "SELECT a
        // FROM f" the flag is false and the mixed step must hold 0 keys.
        EXPECT_EQ(pick->get_group_keys(pick->is_group_fact_exist ? step::group_fact : step::group_mix).size(), c.keys)
            << c.sql;
        EXPECT_EQ(pick->is_group_fact_exist, c.group_fact) << c.sql;
    }
}

TEST_F(picker_test, groups_on_the_fact_before_the_join_only_when_asked_and_possible) {
    parse("SELECT SUM(a) FROM f");
    // An aggregate without GROUP BY has no key, and it does not count as a group on the fact.
    EXPECT_FALSE(pick->is_group_fact_exist);
    EXPECT_TRUE(pick->get_group_keys(step::group_fact).empty());

    // f.d_id is both the group key and the join column, so all rows of a group meet the same d
    // rows, and grouping first cannot change the result.
    const std::string fact_only = "SELECT f.d_id, SUM(f.b) FROM f JOIN d ON f.d_id = d.id GROUP BY f.d_id";
    // The second argument asks for the group before the join. The same text is parsed both ways to
    // show that the key moves from the mixed step to the fact step and is not kept at both.
    parse(fact_only, false);
    EXPECT_FALSE(pick->is_group_fact_exist);
    EXPECT_EQ(pick->get_group_keys(step::group_mix).size(), 1u);
    parse(fact_only, true);
    EXPECT_TRUE(pick->is_group_fact_exist);
    EXPECT_EQ(pick->get_group_keys(step::group_fact).size(), 1u);
    EXPECT_TRUE(pick->get_group_keys(step::group_mix).empty());

    // Here the key comes from d and in the next statement the summed value does. Neither is known
    // before the join, so the request is not followed.
    parse("SELECT d.x, SUM(f.b) FROM f JOIN d ON f.d_id = d.id GROUP BY d.x", true);
    EXPECT_FALSE(pick->is_group_fact_exist);
    parse("SELECT f.a, SUM(d.x) FROM f JOIN d ON f.d_id = d.id GROUP BY f.a", true);
    EXPECT_FALSE(pick->is_group_fact_exist);
    // A group's rows may join on different values of a join column that is no group key.
    parse("SELECT f.a, SUM(f.b) FROM f JOIN d ON f.d_id = d.id GROUP BY f.a", true);
    EXPECT_FALSE(pick->is_group_fact_exist);
}

TEST_F(picker_test, places_where_conditions_by_what_they_read) {
    // 1 = 2 reads no collection at all, and it still joins a > 1 at the early match, which gives
    // two filters.
    parse("SELECT a FROM f WHERE a > 1 AND 1 = 2");
    EXPECT_EQ(filters(step::early_match).size(), 2u);
    EXPECT_TRUE(filters(step::match_mix).empty());

    // The sum needs a value from both sides, so the condition can only be tested once f and d are
    // joined.
    parse("SELECT f.a FROM f JOIN d ON f.d_id = d.id WHERE f.a + d.x > 1");
    EXPECT_EQ(filters(step::match_mix).size(), 1u);
    EXPECT_TRUE(filters(step::early_match).empty());

    parse("SELECT a FROM f GROUP BY a HAVING SUM(b) > 1");
    EXPECT_EQ(filters(step::match_fact_having).size(), 1u);
}

TEST_F(picker_test, records_select_fields_at_project_and_inside_aggregates_at_the_group) {
    parse("SELECT SUM(a), a + 1 FROM f GROUP BY b");
    const auto project = at(step::project);
    EXPECT_EQ(std::count(project.begin(), project.end(), "a"), 1) << ::testing::PrintToString(project);
    const auto group = at(pick->is_group_fact_exist ? step::group_fact : step::group_mix);
    EXPECT_EQ(std::count(group.begin(), group.end(), "a"), 1) << ::testing::PrintToString(group);

    // The same two items in the other order. With a + 1 first, the group step no longer lists a,
    // so what is recorded there depends on the order of the select list.
    parse("SELECT a + 1, SUM(a) FROM f GROUP BY b");
    const auto group_after = at(pick->is_group_fact_exist ? step::group_fact : step::group_mix);
    EXPECT_EQ(std::count(group_after.begin(), group_after.end(), "a"), 0) << ::testing::PrintToString(group_after);
}

TEST_F(picker_test, keeps_window_functions_for_the_window_stage) {
    parse("SELECT a, ROW_NUMBER() OVER (ORDER BY b) FROM f");
    EXPECT_TRUE(pick->get_contains_window());
    EXPECT_EQ(pick->get_window_functions().size(), 1u);
    // The statement has a plain column and a bare window function, yet its select list for the
    // projection is empty and the window step holds the expressions.
    EXPECT_TRUE(pick->get_select_list(stmt->get_tree()._trees.front()).empty());
    EXPECT_FALSE(at(step::window).empty());
    EXPECT_TRUE(at(step::project).empty());

    // Here the window function is only an operand. It is still collected as one window function,
    // while the addition around it stays in the select list.
    const query::tree& t = parse("SELECT ROW_NUMBER() OVER (ORDER BY b) + 1 FROM f");
    EXPECT_EQ(pick->get_window_functions().size(), 1u);
    EXPECT_EQ(pick->get_select_list(t).size(), 1u);

    // A statement without a window function must clear the answer left by the earlier ones.
    parse("SELECT a FROM f");
    EXPECT_FALSE(pick->get_contains_window());
}

TEST_F(picker_test, builds_the_join_graph) {
    parse("SELECT f.a FROM f JOIN d ON f.d_id = d.id AND f.b = d.x");
    // Two equalities tie f to d, but d is listed once. Both equalities are filed under f, the side
    // the join starts from.
    EXPECT_EQ(joined("f"), std::vector<std::string>{"d"});
    EXPECT_EQ(filters(step::join, "f").size(), 2u);

    // The condition reads only d, so under an inner join it can already restrict the d rows being
    // joined.
    parse("SELECT f.a FROM f JOIN d ON f.d_id = d.id WHERE d.x = 1");
    EXPECT_EQ(filters(step::join_selector, "d").size(), 1u);
    EXPECT_TRUE(filters(step::join_having).empty());

    // Under a left join the same condition must wait until after the join. If it restricted d
    // first, an f row whose only partner has d.x = 2 would come out with nulls instead of being
    // dropped.
    parse("SELECT f.a FROM f LEFT JOIN d ON f.d_id = d.id WHERE d.x = 1");
    EXPECT_EQ(pick->get_outer(collection_of("f")), stage::picker::aliases{"d"});
    EXPECT_TRUE(filters(step::join_selector, "d").empty());
    EXPECT_EQ(filters(step::join_having).size(), 1u);

    // Snowflake: e hangs off d.
    parse("SELECT f.a FROM f JOIN d ON f.d_id = d.id JOIN e ON d.e_id = e.id");
    EXPECT_EQ(joined("f"), std::vector<std::string>{"d"});
    EXPECT_EQ(joined("d"), std::vector<std::string>{"e"});
    // The equality with e is filed under d, not under the fact.
    EXPECT_EQ(filters(step::join, "d").size(), 1u);

    parse("SELECT f.a FROM f");
    EXPECT_TRUE(joined("f").empty());
    // A collection that is not in the statement gives an empty set, not an error.
    EXPECT_TRUE(pick->get_outer(collection_of("nowhere")).empty());
}

TEST_F(picker_test, joins_dimensions_in_from_order) {
    // The two statements use opposite orders, e d g and g d e. A container sorted by name would
    // give d e g for both, so only the FROM order passes.
    parse("SELECT f.a FROM f JOIN e ON f.c = e.id JOIN d ON f.d_id = d.id JOIN g ON f.b = g.u");
    EXPECT_EQ(joined("f"), (std::vector<std::string>{"e", "d", "g"}));
    parse("SELECT f.a FROM f JOIN g ON f.b = g.u JOIN d ON f.d_id = d.id JOIN e ON f.c = e.id");
    EXPECT_EQ(joined("f"), (std::vector<std::string>{"g", "d", "e"}));
}

TEST_F(picker_test, passes_on_what_later_steps_need) {
    parse("SELECT a FROM f WHERE b > 1 ORDER BY c");
    // Before the first step there is nothing to hand on.
    EXPECT_TRUE(pick->get_project_expressions(step::none).empty());
    std::vector<std::string> carried;
    for (const auto& e : pick->get_project_expressions(step::early_match)) carried.push_back(e->repr());
    // b: its atom carries the WHERE bit, recorded at match fact where.
    EXPECT_EQ(carried, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(picker_test, passes_on_each_expression_once_in_name_order) {
    // The items occur as c, a, a, c, a, b. Repeats collapse and the result is ordered by name,
    // whatever order the statement uses.
    parse("SELECT c, a FROM f WHERE a > 1 AND c < 2 ORDER BY a, b");
    std::vector<std::string> carried;
    for (const auto& e : pick->get_project_expressions(step::early_match)) carried.push_back(e->repr());
    EXPECT_EQ(carried, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(picker_test, match_lists_are_filled_once_and_may_be_shortened) {
    parse("SELECT a FROM f WHERE a > 1 AND b > 2");
    // Must bind by reference: the erase below has to reach the picker's own list. The next call
    // then returns 1 entry, which shows that the list is not filled again from the filters.
    auto& list = pick->get_to_match(step::early_match);
    EXPECT_EQ(list.size(), 2u);
    list.erase(list.begin());
    EXPECT_EQ(pick->get_to_match(step::early_match).size(), 1u);
    EXPECT_TRUE(pick->get_to_match(step::match_mix).empty());
}

TEST_F(picker_test, dumps_its_assignment) {
    parse("SELECT f.a FROM f JOIN d ON f.d_id = d.id WHERE f.b > 1");
    const auto lines = pick->dump();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Stage picker:");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Filter sorter:"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Join Filter:"), lines.end());
    // A dump line is two blanks, the step name, a tab and the expression. The search compares
    // whole lines, so a change in this layout breaks it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  early match\tb"), lines.end())
        << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace tarnelsql::builder_test
