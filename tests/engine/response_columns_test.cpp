// Result columns of a statement: names, the fields rows are read from, and types.
#include <gtest/gtest.h>

#include <algorithm>

#include "../common/test_session.h"
#include "query/query.h"
#include "response/query.h"
#include "session.h"

namespace tarnelsql {
namespace {

// Checks how the result columns of a statement are described: the name shown to the client, the
// field a row's value is read from, and the BSON type. columns_of() builds the query inside the
// session, lets a minimal response prepare its structure and returns the columns.
struct expected_column {
    std::string name;
    std::string projected_name;
    bsoncxx::type btype;
};

// The column description of any answer with rows.
struct described_statement : response::query {
    explicit described_statement(session& s) : tarnelsql::response::query(s) {}
    // Left empty because no rows are produced; the tests need only the column description.
    void build_response() override {}
};

class statement_columns : public ::testing::Test {
protected:
    test_session context{TEST_DATA_DIR "/golden/schema.json"};

    response::columns_t columns_of(const std::string& sql) {
        // The query is handed to the session, and the response is given just that session. It must
        // be in place before the structure is prepared.
        context._query = std::make_unique<query::query>(context, sql, true);
        described_statement answer(context);
        answer.prepare_response_structure();
        return answer.columns();
    }
};

TEST_F(statement_columns, written_items_are_read_under_positional_names) {
    const auto columns = columns_of("SELECT amount AS total, quantity, amount * 2 FROM sales");
    const std::vector<expected_column> expected = {
        {"total", "_0000", bsoncxx::type::k_double},
        {"quantity", "_0001", bsoncxx::type::k_int32},
        {"amount * 2", "_0002", bsoncxx::type::k_double},
    };
    // Stops on a count mismatch, since the loop indexes both lists by the same position.
    ASSERT_EQ(columns.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(columns[i].name, expected[i].name);
        EXPECT_EQ(columns[i].projected_name, expected[i].projected_name);
        EXPECT_EQ(columns[i].btype, expected[i].btype) << expected[i].name;
        EXPECT_EQ(columns[i].table_name, "sales");
    }
}

TEST_F(statement_columns, star_columns_of_the_fact_table_are_read_under_their_projected_names) {
    const auto columns = columns_of("SELECT * FROM sales");
    // Without this an empty list would pass the loop below unchecked.
    ASSERT_FALSE(columns.empty());
    // rfind with position 0 looks only at the start of the name, so a later underscore, as in
    // store_id, is allowed.
    for (const auto& c : columns) EXPECT_EQ(c.projected_name.rfind("_", 0), std::string::npos) << c.name;
    const auto amount = std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.name == "amount"; });
    ASSERT_NE(amount, columns.end());
    EXPECT_EQ(amount->projected_name, "amount");
    EXPECT_EQ(amount->btype, bsoncxx::type::k_double);
}

}  // namespace
}  // namespace tarnelsql
