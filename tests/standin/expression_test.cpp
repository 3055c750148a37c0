// The expression evaluator: tables of (expression, document, expected value), by family.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "command_error.h"
#include "document.h"
#include "expression.h"

namespace standin {
namespace {

struct expression_case {
    const char* expression;  // JSON of the expression
    const char* doc;         // JSON of the document; nullptr: the common sample
    const char* expected;    // canonical extended JSON of the value, or "MISSING"
};

std::ostream& operator<<(std::ostream& out, const expression_case& c) { return out << c.expression; }

const char* const sample =
    R"({"_id": 1, "a": 5, "b": "x", "c": {"d": 2.5}, "n": null, "t": true, "arr": [{"k": 1}, {"k": 2}, {"j": 3}]})";

// Evaluates `expression` given as {"e": ...} so that any value can stand there.
value evaluate_json(const std::string& expression, const char* doc) {
    document wrap = document::from_json("{\"e\": " + expression + "}");
    document root = document::from_json(doc ? doc : sample);
    bson_iter_t e;
    bson_iter_init_find(&e, wrap.get(), "e");
    return evaluate(&e, root.get());
}

// The canonical JSON of a value written as relaxed JSON.
std::string canonical(const std::string& json) {
    if (json == "MISSING") return json;
    document wrap = document::from_json("{\"v\": " + json + "}");
    bson_iter_t v;
    bson_iter_init_find(&v, wrap.get(), "v");
    return value(&v).to_json();
}

class expression_test : public testing::TestWithParam<expression_case> {};

TEST_P(expression_test, evaluates) {
    const expression_case& c = GetParam();
    EXPECT_EQ(evaluate_json(c.expression, c.doc).to_json(), canonical(c.expected)) << c.expression;
}

INSTANTIATE_TEST_SUITE_P(paths_and_literals, expression_test,
                         testing::Values(expression_case{R"("$a")", nullptr, "5"},
                                         expression_case{R"("$c.d")", nullptr, "2.5"},
                                         expression_case{R"("$missing")", nullptr, "MISSING"},
                                         expression_case{R"("$n")", nullptr, "null"},
                                         expression_case{R"("$arr.k")", nullptr, "[1, 2]"},
                                         expression_case{R"("$$ROOT.b")", nullptr, R"("x")"},
                                         expression_case{R"({"$literal": "$a"})", nullptr, R"("$a")"},
                                         expression_case{R"("text")", nullptr, R"("text")"},
                                         expression_case{R"({"x": "$a", "y": "$missing"})", nullptr, R"({"x": 5})"},
                                         expression_case{R"(["$a", "$missing"])", nullptr, "[5, null]"}));

INSTANTIATE_TEST_SUITE_P(comparison_and_logic, expression_test,
                         testing::Values(expression_case{R"({"$eq": ["$a", 5.0]})", nullptr, "true"},
                                         expression_case{R"({"$eq": ["$missing", null]})", nullptr, "false"},
                                         expression_case{R"({"$lt": ["$n", 0]})", nullptr, "true"},
                                         expression_case{R"({"$gt": ["$b", 100]})", nullptr, "true"},
                                         expression_case{R"({"$cmp": ["$a", 7]})", nullptr, "-1"},
                                         expression_case{R"({"$and": ["$a", "$n"]})", nullptr, "false"},
                                         expression_case{R"({"$or": [0, "$t"]})", nullptr, "true"},
                                         expression_case{R"({"$not": ["$missing"]})", nullptr, "true"}));

TEST(expression, refuses_an_unknown_operator) {
    EXPECT_THROW(evaluate_json(R"({"$noSuchOperator": [1]})", nullptr), command_error);
    EXPECT_THROW(evaluate_json(R"({"x": {"$noSuchOperator": 1}})", nullptr), command_error);
    EXPECT_THROW(evaluate_json(R"({"$eq": [1]})", nullptr), command_error);
    EXPECT_FALSE(is_expression_operator("$noSuchOperator"));
    EXPECT_TRUE(is_expression_operator("$eq"));
}

}  // namespace
}  // namespace standin
