// The sides of filters whose conditions come from SQL text: WHERE conjuncts over the fact
// table a (sales) and the dimension b (customers).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "../common/test_session.h"
#include "check.h"
#include "query/query.h"

namespace tarnelsql::query {
namespace {

const collection a("test", "sales", "a");
const collection b("test", "customers", "b");
const collection c("test", "stores", "c");

class filter_test : public ::testing::Test {
protected:
    // The first filter of the statement "SELECT a.id FROM sales a, customers b WHERE <condition>".
    filter first_filter(const std::string& condition) {
        _query = std::make_unique<query>(s, "SELECT a.id FROM sales a, customers b WHERE " + condition, false);
        return _query->get_tree()._trees.at(0)._filters.at(0);
    }

    test_session s{TEST_DATA_DIR "/golden/schema.json"};
    std::unique_ptr<query> _query;
};

TEST_F(filter_test, a_join_condition_between_two_tables) {
    const filter f = first_filter("a.customer_id = b.id");
    EXPECT_TRUE(f.is_join());
    EXPECT_FALSE(f.outer());
    EXPECT_EQ(f.lhc(), a);
    EXPECT_EQ(f.rhc(), b);
    EXPECT_TRUE(f.involves(a));
    EXPECT_TRUE(f.involves(b));
    EXPECT_FALSE(f.involves(c));
    EXPECT_EQ(f.other(a), b);
    EXPECT_EQ(f.other(b), a);
    EXPECT_EQ(f.other(c), b);
    EXPECT_EQ(f.this_side(b), f.rhs(0));
    EXPECT_EQ(f.this_side(c), f.lhs());
    EXPECT_EQ(f.other_side(f.rhs(0)), f.lhs());
    EXPECT_EQ(f.other_side(f.lhs()), f.rhs(0));
    EXPECT_FALSE(f.only_on(a));
    EXPECT_FALSE(f.fact());
}

TEST_F(filter_test, a_comparison_with_a_literal) {
    const filter f = first_filter("a.amount = 5");
    EXPECT_FALSE(f.is_join());
    EXPECT_TRUE(f.rhc().empty());
    EXPECT_TRUE(f.only_on(a));
    EXPECT_FALSE(f.only_on(b));
    EXPECT_TRUE(f.fact());
    EXPECT_FALSE(f.is_unary());
}

TEST_F(filter_test, a_literal_on_the_dimension_side_still_joins) {
    // A literal names no table, so b.id + 1 belongs to b alone.
    const filter f = first_filter("a.customer_id = b.id + 1");
    EXPECT_TRUE(f.is_join());
    EXPECT_EQ(f.rhc(), b);
}

TEST_F(filter_test, two_constants_touch_no_table) {
    // Dates are left to the pipeline, which reads the clock; other constants are decided first.
    const filter f = first_filter("DATE('2020-01-01') = DATE('2020-01-02')");
    EXPECT_FALSE(f.only_on(a));
    EXPECT_FALSE(f.only_on(b));
}

TEST_F(filter_test, between_with_a_constant_low_bound_joins_the_high_bound_table) {
    // Read from the constant, the other side would be no table and the join would miss b.
    const filter f = first_filter("a.amount BETWEEN 1 AND b.id");
    EXPECT_EQ(f.rhc(), b);
    EXPECT_EQ(f.rhs(1)->get_collection(), b);
    EXPECT_TRUE(f.involves(b));
    EXPECT_EQ(f.other(a), b);
    EXPECT_TRUE(f.only_on(a));
}

TEST_F(filter_test, a_subquery_condition_has_one_side) {
    const filter f = first_filter("a.store_id IN (SELECT id FROM stores)");
    EXPECT_TRUE(f.is_unary());
    EXPECT_TRUE(f.only_on(a));
    EXPECT_FALSE(f.only_on(b));
    EXPECT_TRUE(f.involves(a));
    EXPECT_THROW(f.rhs(0), check::failure);
}

TEST_F(filter_test, a_condition_without_arguments_has_no_right_hand_side) {
    // A true constant is dropped; a false one stays as the condition FALSE.
    const filter f = first_filter("FALSE");
    EXPECT_FALSE(f.is_unary());
    try {
        f.only_on(a);
        FAIL() << "only_on of a constant";
    } catch (const check::failure& e) {
        EXPECT_NE(std::string(e.what()).find("has no right hand side"), std::string::npos) << e.what();
    }
}

TEST_F(filter_test, printed_form_and_order) {
    const filter f = first_filter("b.name = 'x'");
    std::ostringstream out;
    ::operator<<(out, f);
    const std::string text = out.str();
    EXPECT_EQ(text.find("[test,customers,b]"), text.find('[')) << text;
    EXPECT_EQ(text.find(" factonly"), std::string::npos) << text;
    EXPECT_EQ(text.find(" join"), std::string::npos) << text;
    EXPECT_NE(text.find(" {"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "  }") << text;

    // Conditions whose doubles print alike are still different filters.
    _query = std::make_unique<query>(s, "SELECT a.id FROM sales a WHERE a.amount = 0.0000001 AND a.amount = 0.0000002",
                                     false);
    const auto& both = _query->get_tree()._trees.at(0)._filters;
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(both[0] < both[1] || both[1] < both[0]);
}

}  // namespace
}  // namespace tarnelsql::query
