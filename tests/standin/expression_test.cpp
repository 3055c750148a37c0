// The expression evaluator: tables of (expression, expected value[, document]) by family,
// over a sample document unless a row names its own.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "command_error.h"
#include "document.h"
#include "expression.h"

namespace standin {
namespace {

struct expression_case {
    const char* expression;     // JSON of the expression
    const char* expected;       // JSON of the value, or "MISSING"
    const char* doc = nullptr;  // JSON of the document; nullptr: the sample
};

std::ostream& operator<<(std::ostream& out, const expression_case& c) { return out << c.expression; }

const char* const sample = R"({"_id": 1, "a": 5, "b": "x", "c": {"d": 2.5}, "n": null, "t": true,
    "arr": [{"k": 1}, {"k": 2}, {"j": 3}], "s": "été abc", "d": {"$date": "2021-03-04T05:06:07.250Z"}})";

// A copy of `from` whose keys "$$regex" are "$regex": extended JSON reads {"$regex": ...}
// as a regular expression, so the operator form [input, pattern] is written "$$regex".
void copy_renaming(const bson_t* from, bson_t* to) {
    bson_iter_t member;
    bson_iter_init(&member, from);
    while (bson_iter_next(&member)) {
        std::string key = bson_iter_key(&member);
        if (key == "$$regex") key = "$regex";
        if (BSON_ITER_HOLDS_DOCUMENT(&member) || BSON_ITER_HOLDS_ARRAY(&member)) {
            value inner(&member);
            document source = inner.as_document();
            bson_t child;
            if (inner.is_array()) {
                bson_append_array_begin(to, key.c_str(), -1, &child);
                copy_renaming(source.get(), &child);
                bson_append_array_end(to, &child);
            } else {
                bson_append_document_begin(to, key.c_str(), -1, &child);
                copy_renaming(source.get(), &child);
                bson_append_document_end(to, &child);
            }
        } else {
            bson_append_iter(to, key.c_str(), -1, &member);
        }
    }
}

// Evaluates `expression` given as {"e": ...} so that any value can stand there.
value evaluate_json(const std::string& expression, const char* doc = nullptr) {
    document parsed = document::from_json("{\"e\": " + expression + "}"), wrap;
    copy_renaming(parsed.get(), wrap.get());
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

const expression_case paths_and_literals[] = {
    {R"("$a")", "5"},
    {R"("$c.d")", "2.5"},
    {R"("$missing")", "MISSING"},
    {R"("$n")", "null"},
    {R"("$arr.k")", "[1, 2]"},
    {R"("$$ROOT.b")", R"("x")"},
    {R"({"$literal": "$a"})", R"("$a")"},
    {R"("text")", R"("text")"},
    {R"({"x": "$a", "y": "$missing"})", R"({"x": 5})"},
    {R"(["$a", "$missing"])", "[5, null]"},
};
INSTANTIATE_TEST_SUITE_P(paths_and_literals, expression_test, testing::ValuesIn(paths_and_literals));

const expression_case comparison_and_logic[] = {
    {R"({"$eq": ["$a", 5.0]})", "true"},
    {R"({"$eq": ["$missing", null]})", "false"},
    {R"({"$lt": ["$n", 0]})", "true"},
    {R"({"$gt": ["$b", 100]})", "true"},
    {R"({"$cmp": ["$a", 7]})", "-1"},
    {R"({"$and": ["$a", "$n"]})", "false"},
    {R"({"$or": [0, "$t"]})", "true"},
    {R"({"$not": ["$missing"]})", "true"},
    {R"({"$ne": ["$t", 1]})", "true"},
    {R"({"$in": ["$a", [1, 5]]})", "true"},
    {R"({"$nin": ["$b", ["x"]]})", "false"},
    {R"({"$inBetween": ["$a", 5, 6]})", "true"},
    {R"({"$inBetween": ["$b", 5, 6]})", "false"},
};
INSTANTIATE_TEST_SUITE_P(comparison_and_logic, expression_test, testing::ValuesIn(comparison_and_logic));

const expression_case arithmetic[] = {
    {R"({"$add": [1, 2]})", R"({"$numberInt": "3"})"},
    {R"({"$add": [2147483647, 1]})", R"({"$numberLong": "2147483648"})"},
    {R"({"$add": [{"$numberLong": "9223372036854775807"}, 1]})", "9.2233720368547758e+18"},
    {R"({"$add": ["$a", 0.5]})", "5.5"},
    {R"({"$add": ["$a", "$missing"]})", "null"},
    {R"({"$add": [{"$date": "2021-03-04T00:00:00Z"}, 86400000]})", R"({"$date": "2021-03-05T00:00:00Z"})"},
    {R"({"$subtract": [{"$date": "2021-03-05T00:00:00Z"}, {"$date": "2021-03-04T00:00:00Z"}]})",
     R"({"$numberLong": "86400000"})"},
    {R"({"$multiply": ["$a", "$c.d"]})", "12.5"},
    {R"({"$mul": [{"$numberLong": "-1"}, "$a"]})", R"({"$numberLong": "-5"})"},
    {R"({"$divide": [7, 2]})", "3.5"},
    {R"({"$mod": [7, -3]})", "1"},
    {R"({"$round": [2.5, 0]})", "2.0"},
    {R"({"$round": [3.14159, 2]})", "3.14"},
    {R"({"$round": [1250, -2]})", "1200"},
    {R"({"$truncate": [-2.7, 0]})", "-2.0"},
    {R"({"$sqrt": [16]})", "4.0"},
};
INSTANTIATE_TEST_SUITE_P(arithmetic, expression_test, testing::ValuesIn(arithmetic));

const expression_case conditionals[] = {
    {R"({"$cond": [{"$gt": ["$a", 1]}, "big", "small"]})", R"("big")"},
    {R"({"$cond": {"if": "$n", "then": 1, "else": 2}})", "2"},
    {R"({"$cond": [true, "$missing", 1]})", "MISSING"},
    {R"({"$ifNull": ["$n", "$missing", "$b"]})", R"("x")"},
    {R"({"$ifNull": ["$missing", null]})", "null"},
    {R"({"$switch": {"branches": [{"case": "$n", "then": 1}], "default": 0}})", "0"},
    {R"({"$type": "$missing"})", R"("missing")"},
    {R"({"$type": "$c.d"})", R"("double")"},
    {R"({"$max": [0, "$n", {"$subtract": ["$a", 10]}]})", "0"},
    {R"({"$min": ["$missing", "$n"]})", "null"},
    {R"({"$arrayElemAt": [["Jan", "Feb", "Mar"], -1]})", R"("Mar")"},
    {R"({"$arrayElemAt": [["Jan"], 3]})", "MISSING"},
    {R"({"$size": [[1, 2]]})", "2"},
};
INSTANTIATE_TEST_SUITE_P(conditionals, expression_test, testing::ValuesIn(conditionals));

const expression_case texts[] = {
    {R"({"$concat": ["$b", "-", "y"]})", R"("x-y")"},
    {R"({"$concat": ["$b", "$n"]})", "null"},
    {R"({"$toUpper": "$s"})", R"("éTé ABC")"},
    {R"({"$toLower": "$n"})", R"("")"},
    {R"({"$substr": ["hello", 1, 3]})", R"("ell")"},
    {R"({"$substr": ["hello", -1, 3]})", R"("")"},
    {R"({"$substr": ["hello", 2, -1]})", R"("llo")"},
    {R"({"$substr": [12345, 1, 2]})", R"("23")"},
    {R"({"$substr": ["$n", 0, 2]})", R"("")"},
    {R"({"$substrCP": ["$s", 1, 2]})", R"("té")"},
    {R"({"$length": "$s"})", "9"},
    {R"({"$length": "$n"})", "null"},
    {R"({"$strLenCP": "$s"})", "7"},
    {R"({"$instr": ["$s", "abc", 0]})", "4"},
    {R"({"$instr": ["banana", "an", 2]})", "3"},
    {R"({"$instr": ["banana", "x", 0]})", "-1"},
    {R"({"$instr": ["$n", "x", 0]})", "null"},
    {R"({"$trim": "  a b \t"})", R"("a b")"},
    {R"({"$ltrim": {"input": "xxaxx", "chars": "x"}})", R"("axx")"},
    {R"({"$rtrim": "  a  "})", R"("  a")"},
    {R"({"$$regex": ["$s", "/^ÉTÉ/i"]})", "true"},
    {R"({"$$regex": ["$s", "/^été a.c$/i"]})", "true"},
    {R"({"$$regex": ["$s", "/ABC/"]})", "false"},
    {R"({"$strcasecmp": ["abc", "ABD"]})", "-1"},
    {R"({"$regexFind": {"input": "$s", "regex": "(b)(x)?c"}})",
     R"({"match": "bc", "idx": 5, "captures": ["b", null]})"},
    {R"j({"$regexFind": {"input": " -12abc", "regex": "^ *(-?[0-9]+)"}})j",
     R"({"match": " -12", "idx": 0, "captures": ["-12"]})"},
    {R"({"$regexFind": {"input": "$s", "regex": "z"}})", "null"},
    {R"({"$regexFind": {"input": "$n", "regex": "z"}})", "null"},
};
INSTANTIATE_TEST_SUITE_P(texts, expression_test, testing::ValuesIn(texts));

// "d" is Thursday 2021-03-04 05:06:07.250 UTC.
const expression_case dates[] = {
    {R"({"$year": "$d"})", "2021"},
    {R"({"$month": {"$toDate": "$d"}})", "3"},
    {R"({"$dayOfMonth": "$d"})", "4"},
    {R"({"$hour": "$d"})", "5"},
    {R"({"$minute": "$d"})", "6"},
    {R"({"$second": "$d"})", "7"},
    {R"({"$dayOfWeek": "$d"})", "5"},
    {R"({"$dayOfYear": "$d"})", "63"},
    {R"({"$week": "$d"})", "9"},
    {R"({"$quarter": "$d"})", "1"},
    {R"({"$year": "$n"})", "null"},
    {R"({"$hour": {"date": "$d", "timezone": "+0130"}})", "6"},
    {R"({"$dateToString": {"date": "$d", "format": "%Y-%m-%d %H:%M:%S.%L %j %w %U"}})",
     R"("2021-03-04 05:06:07.250 063 5 09")"},
    {R"({"$dateToString": {"date": "$d"}})", R"("2021-03-04T05:06:07.250Z")"},
    {R"({"$dateToString": {"date": "$n", "format": "%Y"}})", "null"},
    {R"({"$toDate": "2021-03-04 05:06:07"})", R"({"$date": "2021-03-04T00:00:00Z"})"},
    {R"({"$toDateTime": "2021-03-04 05:06:07.5"})", R"({"$date": "2021-03-04T05:06:07.500Z"})"},
    // Date texts as the SQL engine's CAST reads them; NULL where it finds no date.
    {R"({"$toDateTime": "2021/03/04"})", R"({"$date": "2021-03-04T00:00:00Z"})"},
    {R"({"$toDateTime": "21-3-4 5:6:7"})", R"({"$date": "2021-03-04T05:06:07Z"})"},
    {R"({"$toDateTime": "99.12.31"})", R"({"$date": "1999-12-31T00:00:00Z"})"},
    {R"({"$toDateTime": "20210304"})", R"({"$date": "2021-03-04T00:00:00Z"})"},
    {R"({"$toDateTime": "20210304050607"})", R"({"$date": "2021-03-04T05:06:07Z"})"},
    {R"({"$toDate": " 2021-03-04 05:06 "})", R"({"$date": "2021-03-04T00:00:00Z"})"},
    {R"({"$toDateTime": "2023"})", "null"},
    {R"({"$toDateTime": "2021-03-04 25:00:00"})", "null"},
    {R"({"$toDateTime": "2021-02-30"})", "null"},
    {R"({"$toDateTime": "cash"})", "null"},
    {R"({"$toDateTime": ""})", "null"},
    {R"({"$timestampDiff": ["DAY", "x", "$d"]})", "null"},
    {R"({"$toTime": "$d"})", R"({"$date": "1970-01-01T05:06:07.250Z"})"},
    {R"({"$toTime": "05:06:07"})", R"({"$date": "1970-01-01T05:06:07Z"})"},
    {R"({"$addMonth": [{"$date": "2021-01-31T10:00:00Z"}, 1]})", R"({"$date": "2021-02-28T10:00:00Z"})"},
    {R"({"$addMonth": ["$d", {"$multiply": [1, -12]}]})", R"({"$date": "2020-03-04T05:06:07.250Z"})"},
    // Beyond the year 9999, or before the year 1, the SQL engine's DATE_ADD answers NULL.
    {R"({"$addMonth": ["$d", 1e10]})", "null"},
    {R"({"$addMonth": ["$d", 95800]})", "null"},
    {R"({"$addMonth": ["$d", -24252]})", "null"},
    {R"({"$addMonth": ["$d", 95745]})", R"({"$date": "9999-12-04T05:06:07.250Z"})"},
    {R"({"$timestampDiff": ["MONTH", {"$date": "2021-01-31T00:00:00Z"}, {"$date": "2021-02-28T00:00:00Z"}]})",
     R"({"$numberLong": "0"})"},
    {R"({"$timestampDiff": ["DAY", "$d", {"$date": "2021-03-01T00:00:00Z"}]})", R"({"$numberLong": "-3"})"},
    {R"({"$toDays": {"$date": "1970-01-02T12:00:00Z"}})", R"({"$numberLong": "719529"})"},
    {R"({"$stringToDate": {"format": "%d/%m/%Y %H:%i", "date": "04/03/2021 05:06"}})",
     R"({"$date": "2021-03-04T05:06:00Z"})"},
    {R"({"$stringToDate": {"format": "%Y-%m-%d", "date": "2021-02-30"}})", "null"},
    {R"({"$toInt": {"$dateToString": {"date": "$d", "format": "%Y%m"}}})", "202103"},
};
INSTANTIATE_TEST_SUITE_P(dates, expression_test, testing::ValuesIn(dates));

const expression_case conversions[] = {
    {R"({"$toString": "$c.d"})", R"("2.5")"},
    {R"({"$toString": 0.1})", R"("0.1")"},
    {R"({"$toString": 1e20})", R"("1e+20")"},
    {R"({"$toString": 3.0})", R"("3")"},
    {R"({"$toString": "$t"})", R"("true")"},
    {R"({"$toString": "$d"})", R"("2021-03-04T05:06:07.250Z")"},
    {R"({"$toString": "$missing"})", "null"},
    {R"({"$toInt": "42"})", "42"},
    {R"({"$toInt": -2.9})", "-2"},
    {R"({"$toLong": "$d"})", R"({"$numberLong": "1614834367250"})"},
    {R"({"$toDouble": "1.5e3"})", "1500.0"},
    {R"({"$toBool": 0})", "false"},
    {R"({"$toNumber": "12"})", "12"},
    {R"({"$toNumber": "12.5"})", "12.5"},
    {R"({"$toNumber": "3000000000"})", R"({"$numberLong": "3000000000"})"},
    {R"({"$toNumber": "$t"})", "1"},
};
INSTANTIATE_TEST_SUITE_P(conversions, expression_test, testing::ValuesIn(conversions));

TEST(expression, refuses_an_unknown_operator) {
    EXPECT_THROW(evaluate_json(R"({"$noSuchOperator": [1]})"), command_error);
    EXPECT_THROW(evaluate_json(R"({"x": {"$noSuchOperator": 1}})"), command_error);
    EXPECT_FALSE(is_expression_operator("$noSuchOperator"));
    EXPECT_TRUE(is_expression_operator("$eq"));
}

TEST(expression, refuses_what_the_server_refuses) {
    for (const char* expression :
         {R"({"$eq": [1]})", R"({"$divide": [1, 0]})", R"({"$mod": [1, 0]})", R"({"$concat": ["a", 1]})",
          R"({"$toInt": "1.5"})", R"({"$toInt": 3000000000})", R"({"$toNumber": "abc"})", R"({"$year": "2021-03-04"})",
          R"({"$dateToString": {"date": "$d", "format": "%Q"}})", R"({"$substr": ["é", 1, 1]})",
          R"({"$add": [{"$numberDecimal": "1.5"}, 1]})", R"({"$sqrt": -1})", R"({"$in": [1, 2]})",
          R"({"$query": {"$ns": "t", "$q": {}, "$p": "a"}})"})
        EXPECT_THROW(evaluate_json(expression), command_error) << expression;
}

}  // namespace
}  // namespace standin
