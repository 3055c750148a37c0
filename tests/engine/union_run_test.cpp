// A UNION run on the stand-in server: the union command fills the union collection, which is
// dropped when the statement ends, also after a failed command.
#include <gtest/gtest.h>

#include "../common/test_session.h"
#include "exception.h"
#include "mongocxx/instance.h"
#include "query/query.h"
#include "standin_process.h"

namespace tarnelsql {
namespace {

const char* const union_sql =
    "SELECT amount FROM sales WHERE quantity > 2 UNION ALL SELECT amount FROM sales WHERE quantity < 2";

// Matches the quoted name followed by a space and a colon, as the log prints a key, so counting
// "drop" does not pick up a longer name that starts with it. A line adds at most 1, however often
// the key occurs in it.
size_t commands_named(const standin::standin_process& server, const std::string& name) {
    size_t count = 0;
    for (const auto& line : server.command_log()) count += line.find("\"" + name + "\" :") != std::string::npos;
    return count;
}

class union_run : public ::testing::Test {
protected:
    // The option is appended with "?", so server.uri() must not carry options of its own.
    explicit union_run(const std::string& fixture)
        : server(fixture),
          context(TEST_DATA_DIR "/golden/schema.json", config_for(server.uri() + "?serverSelectionTimeoutMS=10000")) {
        mongocxx::instance::current();
    }
    // Must stay declared before context: members are initialised in this order and context needs
    // server.uri(). Destruction runs in reverse, so the server outlives the session that talks to
    // it.
    standin::standin_process server;
    test_session context;
};

struct union_with_rows : union_run {
    // The row with quantity 2 satisfies neither branch of union_sql, so 3 > 2 and 1 < 2 leave two
    // rows, with amounts 1.5 and 2.5.
    union_with_rows()
        : union_run(R"({"databases": {"test": {"sales": [
              {"amount": 1.5, "quantity": 3}, {"amount": 2.5, "quantity": 1}, {"amount": 9.0, "quantity": 2}]}}})") {}
};

TEST_F(union_with_rows, fills_the_union_collection_and_drops_it_at_the_end) {
    {
        query::query statement(context, union_sql, true);
        const std::string name = statement.union_collection().name;
        statement.prepare_union(name);
        auto rows = context.database()[name].find(bsoncxx::document::view());
        EXPECT_EQ(std::distance(rows.begin(), rows.end()), 2);
        // Checked while the statement is still alive; a drop here would mean the collection went
        // before its rows were read.
        EXPECT_EQ(commands_named(server, "drop"), 0u);
    }
    EXPECT_EQ(commands_named(server, "aggregation_union"), 1u);
    EXPECT_EQ(commands_named(server, "drop"), 1u);
}

TEST_F(union_with_rows, a_single_select_runs_nothing) {
    query::query statement(context, "SELECT amount FROM sales", true);
    // The name is arbitrary because a statement without UNION sends no command for it.
    statement.prepare_union("anything");
    EXPECT_EQ(commands_named(server, "aggregation_union"), 0u);
}

struct failing_union : union_run {
    failing_union()
        : union_run(R"({"replies": [{"command": "aggregation_union",
                                      "reply": {"ok": 0, "errmsg": "no space", "code": 14031}}]})") {}
};

TEST_F(failing_union, a_failed_command_is_an_error_and_the_collection_is_still_dropped) {
    {
        query::query statement(context, union_sql, true);
        // The exception is caught inside the block, so the statement is destroyed normally
        // afterwards and the drop counted below comes from that.
        EXPECT_THROW(statement.prepare_union(statement.union_collection().name), backend_error);
    }
    EXPECT_EQ(commands_named(server, "drop"), 1u);
}

TEST_F(union_with_rows, a_statement_built_later_gets_a_union_collection_of_its_own) {
    query::query printed(context, union_sql, true);
    query::query first(context, union_sql, false), second(context, union_sql, false);
    // These two were built with false, and their pipelines are built here, before their union
    // collection names are read.
    first.build_pipeline();
    second.build_pipeline();
    const std::string base = printed.union_collection().name;
    // rfind with position 0 can only match at the start, which makes it a prefix test. The later
    // names must extend the first one with "_" and a part that differs between them.
    EXPECT_EQ(base.rfind("tarnelsql_union_", 0), 0u);
    EXPECT_EQ(first.union_collection().name.rfind(base + "_", 0), 0u);
    EXPECT_NE(first.union_collection().name, second.union_collection().name);
}

}  // namespace
}  // namespace tarnelsql
