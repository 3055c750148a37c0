// Expression nodes made by the plain constructors: names, kinds, constants and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../common/test_session.h"
#include "projected.h"
#include "query/expr.h"

namespace tarnelsql::query {
namespace {

using kind = expr::type;

// GoogleTest builds a new fixture for each test, so every test starts with its own session over
// the golden schema. The two helpers return shared nodes, which serve both as arguments of
// operation nodes and, dereferenced, as the base that other nodes are copied from.
class plain_expressions : public ::testing::Test {
protected:
    test_session s{TEST_DATA_DIR "/golden/schema.json"};

    expr::const_pointer integer(int v) { return std::make_shared<expr>(s, collection(), v); }
    // With the default empty collection the column counts as one of the fact table and its names
    // get no prefix. Passing a collection makes it a column of that table instead.
    expr::const_pointer column(const std::string& name, const collection& c = collection()) {
        return std::make_shared<expr>(s, c, nullptr, name);
    }
};

TEST_F(plain_expressions, constants_carry_their_texts_and_values) {
    auto minus_five = integer(-5);
    EXPECT_EQ(minus_five->get_type(), kind::INT);
    EXPECT_EQ(minus_five->get_name(), "-5");
    EXPECT_EQ(minus_five->value(), "-5");
    // The constructor takes an int, but the BSON value is 64 bits wide, so it has to be read with
    // get_int64.
    EXPECT_EQ(minus_five->bson()->get_int64().value, -5);
    EXPECT_EQ(minus_five->get_result_type(), bsoncxx::type::k_int64);
    EXPECT_TRUE(minus_five->test_clause(expr::SELECT));

    expr nothing(s, collection("test", "sales", "sales"), null());
    EXPECT_EQ(nothing.get_name(), "NULL");
    EXPECT_EQ(nothing.value(), "NULL");
    // The collection given to the constructor is not kept: a NULL constant belongs to no table.
    EXPECT_TRUE(nothing.get_collection().empty());
    EXPECT_TRUE(nothing.is_null());

    expr yes(s, collection(), true);
    EXPECT_EQ(yes.get_name(), "TRUE");
    // A boolean has its text in the name only, so value() is empty while get_name() says TRUE.
    // Asking for a value by an index it does not have throws, as value(1) does below.
    EXPECT_EQ(yes.value(), "");
    EXPECT_EQ(yes.build_name(false), "TRUE");
    EXPECT_TRUE(yes.is_constant());
    EXPECT_THROW(yes.value(1), std::out_of_range);
}

TEST_F(plain_expressions, columns_are_named_by_table) {
    auto fact = column("a.b");
    EXPECT_EQ(fact->build_name(false), "a.b");
    EXPECT_EQ(fact->canonical_name(), "a.b");
    EXPECT_EQ(fact->repr(), "a__b");
    EXPECT_EQ(fact->get_field_name(), "a.b");
    EXPECT_TRUE(fact->is_fact_only());
    auto dimension = column("x.y", collection("test", "customers", "d"));
    EXPECT_FALSE(dimension->is_fact_only());
    // The prefix is the third argument of the collection, "d", and not its second, "customers". In
    // repr() only the dot within the path becomes "__"; the "||" after the prefix stays.
    EXPECT_EQ(dimension->build_name(false), "d||x.y");
    EXPECT_EQ(dimension->canonical_name(), "d||x.y");
    EXPECT_EQ(dimension->repr(), "d||x__y");
    EXPECT_EQ(expr(*dimension).canonical_name(), "d||x.y");
    // The field name joins the same parts differently from the display names: ".$" stands between
    // prefix and path in place of "||".
    EXPECT_EQ(dimension->get_field_name(), "d.$x.y");
    EXPECT_EQ(column("name", collection("test", "customers", "c"))->get_result_type(), bsoncxx::type::k_utf8);
    EXPECT_EQ(column("vip", collection("test", "customers", "c"))->get_result_type(), bsoncxx::type::k_bool);
    EXPECT_EQ(fact->get_fields().size(), 1u);
    // A constant refers to no field and answers with an empty string instead of throwing.
    EXPECT_EQ(integer(1)->get_field_name(), "");
}

TEST_F(plain_expressions, copies_keep_names_but_not_windows) {
    auto a = column("a", collection("test", "customers", "c"));
    a->as_string();
    expr copy(*a);
    EXPECT_EQ(copy.repr(), a->repr());
    EXPECT_EQ(copy.key(), a->key());
    EXPECT_EQ(copy.is_fact_only(), a->is_fact_only());
    EXPECT_EQ(copy.get_clauses(), a->get_clauses());
    EXPECT_EQ(copy.get_window_spec().get_frame_name(), "$range");
    EXPECT_EQ(copy.get_window_spec()._top_bound.get_precedence(), expr::ENPRED_NONE);

    // Giving a boolean along with the node makes a constant rather than a plain copy: type and
    // name come from the boolean, and the collection of the column is dropped.
    expr truth(*a, false);
    EXPECT_EQ(truth.get_type(), kind::BOOL);
    EXPECT_EQ(truth.get_name(), "FALSE");
    EXPECT_TRUE(truth.get_collection().empty());
}

TEST_F(plain_expressions, folding_over_constants) {
    // Operation nodes below start as copies of this zero. Results such as 4.0 and -7 can therefore
    // come only from folding the arguments, and a 0 shows that no folding took place.
    auto base = integer(0);
    auto sixteen = integer(16);
    expr root(*base, kind::FUNC_SQRT, {sixteen});
    // The root is a double even for an integer argument with an exact root: 16 gives 4.0.
    EXPECT_EQ(root.bson()->get_double().value, 4.0);
    expr negative_root(*base, kind::FUNC_SQRT, {integer(-4)});
    // As in MySQL the root of a negative number is NULL, never NaN.
    EXPECT_EQ(negative_root.bson()->type(), bsoncxx::type::k_null);
    expr negation(*base, kind::FUNC_NEG, {integer(7)});
    EXPECT_EQ(negation.bson()->get_int64().value, -7);
    // Over a column nothing is folded: the copied constant stays.
    expr over_column(*base, kind::FUNC_NEG, {column("a")});
    EXPECT_EQ(over_column.bson()->get_int64().value, 0);
    // An integer's value text is no date.
    expr cast(*base, kind::CAST_DATE, {integer(5)});
    // A failed cast leaves no BSON value at all, unlike the negative root above, which holds a
    // value of type null.
    EXPECT_FALSE(cast.bson());
}

TEST_F(plain_expressions, kind_words_and_display_names) {
    struct kind_case {
        kind k;
        // An empty word means that func_name() is not checked for this kind.
        std::string word;
        std::string display;
    };
    // Words and display names do not map back to one kind: LIKE and NOT LIKE differ in word but
    // share a display name, and the two BETWEEN kinds share both.
    const kind_case kinds[] = {
        {kind::FUNC_GE, "gte", "Item_func_ge"},
        {kind::FUNC_LE, "lte", "Item_func_le"},
        {kind::FUNC_NE, "ne", "Item_func_ne"},
        {kind::FUNC_LIKE, "LIKE", "Item_func_like"},
        {kind::FUNC_NOT_LIKE, "NOT LIKE", "Item_func_like"},
        {kind::FUNC_BETWEEN, "between", "Item_func_between"},
        {kind::FUNC_NOT_BETWEEN, "between", "Item_func_between"},
        {kind::ASTERISK, "*", "Item_int"},
        {kind::DOUBLE, "", "Item_decimal/Item_float"},
        {kind::DT_ADD_WEEK, "date_add_interval", "Item_date_add_interval"},
        {kind::FUNC_IN, " IN ", "Item_func_in"},
        {kind::FUNC_SQRT, "sqrt", "Item_func_sqrt"},
        {kind::DT_DAYOFMONTH, "dayOfMonth", "Item_func_dayofmonth"},
        {kind::FUNC_UNKNOWN, "unimplemented", "unimplemented"},
    };
    auto base = integer(0);
    for (const auto& c : kinds) {
        expr node(*base, c.k, {});
        std::ostringstream display;
        display << c.k;
        EXPECT_EQ(display.str(), c.display) << static_cast<int>(c.k);
        if (!c.word.empty()) {
            EXPECT_EQ(node.func_name(), c.word) << static_cast<int>(c.k);
        }
    }
    std::ostringstream outside;
    outside << static_cast<kind>(131);
    // A value without a display name prints nothing; it does not fall back to "unimplemented".
    EXPECT_EQ(outside.str(), "");
    EXPECT_EQ(expr::to_string(expr::GROUP), "group statement");
    EXPECT_EQ(expr::to_string(expr::NUM_CLAUSES), "unknown clause");
}

TEST_F(plain_expressions, predicates_consult_the_projected_map) {
    auto a = column("a");
    auto one = integer(1);
    // Made from the column: a node copied from a constant keeps its value and is one.
    auto sum = std::make_shared<expr>(*a, kind::OP_ADD, expr::exprs{a, one});
    // This is a + 1 = 2, a comparison over a computed value, while field_equal is a = 1, over a
    // plain field. Only the first one depends on what the map holds.
    auto equal = std::make_shared<expr>(*integer(0), kind::FUNC_EQ, expr::exprs{sum, integer(2)});
    auto field_equal = std::make_shared<expr>(*integer(0), kind::FUNC_EQ, expr::exprs{a, one});
    projected map;
    EXPECT_TRUE(field_equal->is_query_operator(map));
    EXPECT_TRUE(field_equal->is_simple());
    EXPECT_EQ(field_equal->arg_field(), field_equal->args_begin());
    EXPECT_FALSE(equal->is_query_operator(map));
    // Entries are looked up by the key of the expression; the mapped text is the name it is
    // projected under.
    map._new[sum->key()] = "_s";
    EXPECT_FALSE(equal->is_query_operator(map));  // pending entries do not count
    map._projected[sum->key()] = "_s";
    EXPECT_TRUE(equal->is_query_operator(map));
    EXPECT_TRUE(equal->is_simple(map));
    // Without the map the sum is again an unresolved computation, so the same node is not simple.
    EXPECT_FALSE(equal->is_simple());
    // A constant equal to one an earlier stage projected is still a constant, not that field.
    auto constants = std::make_shared<expr>(*integer(0), kind::FUNC_EQ, expr::exprs{integer(3), integer(2)});
    // The entry is stored under the key of a separately built 2, so the case relies on equal
    // constants having equal keys.
    map._projected[integer(2)->key()] = "x";
    EXPECT_FALSE(constants->is_simple(map));
    EXPECT_FALSE(constants->is_query_operator(map));
    projected copy(map);
    // Clearing the source after copying shows that the copy holds its own entries.
    map._projected.clear();
    EXPECT_TRUE(copy.exists(*sum));
    EXPECT_FALSE(map.exists(*sum));
    // The search covers the arguments and not the node itself, so a bare column yields the end
    // iterator.
    EXPECT_EQ(a->arg_field(), a->args_end());
}

}  // namespace
}  // namespace tarnelsql::query
