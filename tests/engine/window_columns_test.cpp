// Result columns of statements with a window function: every column is read from a field
// the window stage's "$project" or "$analyze" writes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../common/test_session.h"
#include "query/query.h"
#include "response/query.h"
#include "session.h"

namespace tarnelsql {
namespace {

// Compares two views of one statement: the columns the response would describe and the field names
// its pipeline puts out. columns_of parses the SQL into the session's _query and lets this
// subclass, whose build_response does nothing, prepare only the column structure. output_fields
// then reads the pipeline from that same _query, so columns_of has to run first.
struct described_statement : response::query {
    explicit described_statement(session& s) : tarnelsql::response::query(s) {}
    void build_response() override {}
};

class window_columns : public ::testing::Test {
protected:
    test_session context{TEST_DATA_DIR "/golden/schema.json"};

    // The field names of the last stage's documents: the "$window" stage's output, or the
    // keys of a final "$project".
    std::set<std::string> output_fields() const {
        std::set<std::string> fields;
        const auto stages = context._query->main_pipeline().view();
        bsoncxx::document::view last;
        // Walks to the end to keep the last stage, since only its output reaches the response.
        for (const auto& stage : stages) last = stage.get_document().value;
        // A missing key gives an element that tests false, so a pipeline ending in another stage
        // falls through to the "$project" branch.
        if (const auto window = last["$window"]) {
            // Each "$analyze" document mixes output fields such as "_0000" with "$over", which
            // specifies the window and is no output field.
            for (const auto& analyzed : window["$analyze"].get_array().value)
                for (const auto& field : analyzed.get_document().value)
                    if (std::string(field.key()) != "$over") fields.insert(std::string(field.key()));
            for (const auto& field : window["$project"].get_document().value) fields.insert(std::string(field.key()));
        } else {
            for (const auto& field : last["$project"].get_document().value) fields.insert(std::string(field.key()));
        }
        return fields;
    }

    response::columns_t columns_of(const std::string& sql) {
        // The session keeps the query, so the pipeline is still there for output_fields after this
        // returns. Each call replaces the previous statement.
        context._query = std::make_unique<query::query>(context, sql, true);
        described_statement answer(context);
        answer.prepare_response_structure();
        return answer.columns();
    }
};

TEST_F(window_columns, are_read_from_fields_the_pipeline_writes) {
    for (const char* sql : {
             "SELECT id, RANK() OVER (ORDER BY amount) FROM sales",
             "SELECT *, RANK() OVER (ORDER BY amount) FROM sales",
             "SELECT 'k', ROW_NUMBER() OVER (ORDER BY date) + 1 FROM sales",
             "SELECT * FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY amount) AS r FROM sales) AS d",
         }) {
        const auto columns = columns_of(sql);
        const auto fields = output_fields();
        // Without this an empty column list would pass, as the loop below would check nothing.
        ASSERT_FALSE(columns.empty()) << sql;
        // The lookup uses projected_name, the field a column is read from; name only labels the
        // failure message.
        for (const auto& c : columns) EXPECT_EQ(fields.count(c.projected_name), 1u) << sql << ": " << c.name;
    }
}

}  // namespace
}  // namespace tarnelsql
