// What the printed pipeline cannot show of patterns, conditionals and strings: a LIKE in
// query form is a BSON regular expression (not a document with "$regex" and "$options"),
// and the builders' own small numbers are 32-bit.
#include <functional>
#include <string>

#include "builder_fixture.h"

namespace tarnelsql::builder_test {
namespace {

class patterns : public builder_fixture {
protected:
    // The WHERE conjunction as the first match stage writes it.
    bsoncxx::document::value where_document(const std::string& sql) {
        const query::tree& t = parse(sql);
        query::expr::exprs conditions;
        for (const auto& f : t._filters) conditions.push_back(f.expression());
        bare_stage st(stage::step::early_match, t, *pick, names);
        bsoncxx::builder::basic::document doc;
        st.append_and(doc, conditions);
        return doc.extract();
    }
};

void expect_regex(const bsoncxx::document::element& e, const std::string& pattern) {
    ASSERT_EQ(e.type(), bsoncxx::type::k_regex);
    EXPECT_EQ(std::string(e.get_regex().regex), pattern);
    EXPECT_EQ(std::string(e.get_regex().options), "i");
}

TEST_F(patterns, like_in_query_form_is_a_regular_expression_value) {
    auto doc = where_document("SELECT a FROM f WHERE s LIKE 'x%'");
    expect_regex(doc.view()["s"], "^x.*$");

    doc = where_document("SELECT a FROM f WHERE s NOT LIKE '%word%'");
    expect_regex(doc.view()["s"]["$not"], "word");

    // Merged with another condition on the field: under "$regex", never under "$eq".
    doc = where_document("SELECT a FROM f WHERE s LIKE 'x%' AND s > 'a'");
    expect_regex(doc.view()["s"]["$regex"], "^x.*$");
}

TEST_F(patterns, like_in_aggregation_form_is_a_pattern_text) {
    const auto doc = item_document("SELECT s LIKE 'x%' FROM f");
    // The pattern is read where the text is present: a NULL text gives NULL.
    const auto pattern = doc.view()["$cond"][2u]["$regex"][1u];
    ASSERT_EQ(pattern.type(), bsoncxx::type::k_utf8);
    EXPECT_EQ(std::string(pattern.get_utf8().value), "/^x.*$/i");
}

TEST_F(patterns, small_numbers_are_32_bit) {
    struct width_case {
        const char* sql;
        std::function<bsoncxx::document::element(bsoncxx::document::view)> at;
        int value;
    };
    const width_case cases[] = {
        {"SELECT SUBSTR(s, 2) FROM f", [](auto v) { return v["$cond"][2u]["$substrCP"][1u]["$subtract"][1u]; }, 1},
        {"SELECT SUBSTR(s, 2) FROM f", [](auto v) { return v["$cond"][2u]["$substrCP"][2u]; }, 2147483647},
        {"SELECT LOCATE('x', s) FROM f", [](auto v) { return v["$add"][0u]; }, 1},
        {"SELECT LOCATE('x', s) FROM f", [](auto v) { return v["$add"][1u]["$instr"][2u]; }, 0},
        {"SELECT LOCATE('x', s, 3) FROM f", [](auto v) { return v["$add"][1u]["$instr"][2u]["$subtract"][1u]; }, 1},
        {"SELECT IF(flag, a, b) FROM f", [](auto v) { return v["$cond"][0u]["$and"][1u]["$ne"][1u]; }, 0},
    };
    for (const auto& c : cases) {
        const auto doc = item_document(c.sql);
        const auto e = c.at(doc.view());
        ASSERT_EQ(e.type(), bsoncxx::type::k_int32) << c.sql;
        EXPECT_EQ(e.get_int32().value, c.value) << c.sql;
    }
}

}  // namespace
}  // namespace tarnelsql::builder_test
