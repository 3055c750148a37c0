// CREATE USER, KILL and the one-row answers (version comment, EXPLAIN) on a session whose
// backend is the stand-in server.
#include <gtest/gtest.h>

#include <sstream>

#include "../common/test_session.h"
#include "bsoncxx/element.h"
#include "exception.h"
#include "mongocxx/instance.h"
#include "mysql/auth.h"
#include "query/query.h"
#include "schema/mock_schema.h"
#include "standin_process.h"
#include "version.h"

namespace tarnelsql {
namespace {

namespace auth = mysql::protocol::auth;

// Runs administrative statements on a session connected to a server process that holds one user,
// one role and a build description, and checks answers, error codes and the commands that arrived
// there. The catalogue made here has a single table t with a column a, enough for the SELECT and
// EXPLAIN statements. Tests log in by setting the session's user, run a statement, and search the
// server's command log to prove that something was or was not sent.
std::shared_ptr<schema::schema> catalogue() {
    std::istringstream json(
        R"({"columns": [{"raw_type": 16, "raw_column_name": "a", "table_name": "t", "table_schema": "test"}],
                                "tables": [{"table_rows": 1, "table_name": "t", "table_schema": "test"}]})");
    return std::make_shared<schema::mock_schema>(json);
}

class admin_statement : public ::testing::Test {
protected:
    admin_statement()
        : server(R"({"users": [{"user": "alice", "pwd": "secret", "roles": ["tarnelSqlUser"]}],
                     "roles": [{"role": "tarnelSqlUser", "db": "admin", "privileges": [], "roles": []}],
                     "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0"}})"),
          context(catalogue(), config_for(server.uri() + "?serverSelectionTimeoutMS=10000")) {
        // Makes the driver's process-wide instance if there is none yet.
        mongocxx::instance::current();
    }

    // Sets the session fields directly; no password exchange takes place, so a user unknown to the
    // server works as well.
    void log_in_as(const std::string& user) {
        context._username = user;
        context._authenticated = true;
    }

    std::vector<std::string> commands_with(const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& line : server.command_log()) {
            if (line.find(text) != std::string::npos) found.push_back(line);
        }
        return found;
    }

    // Returns 0 when nothing was thrown. Construction lies inside the try, so an error raised
    // while parsing is reported in the same way as one from create_user().
    int error_of(const std::string& sql) {
        try {
            query::query statement(context, sql, false);
            statement.create_user();
        } catch (const exception& e) {
            return e.code();
        }
        return 0;
    }

    // Must be declared before context, whose initialiser needs the server's address. Members are
    // destroyed in reverse, so the session is gone before the server stops.
    standin::standin_process server;
    test_session context;
};

TEST_F(admin_statement, create_user_makes_the_password_hash_text_the_users_password) {
    log_in_as("root");
    query::query statement(context, "CREATE USER dave IDENTIFIED BY PASSWORD 'a1b2c3'", false);
    statement.create_user();
    const auto created = commands_with(R"("createUser")");
    ASSERT_EQ(created.size(), 1u);
    // The text after PASSWORD is used as the password itself, not decoded. The backend receives
    // the finished digest of user, "mongo" and password, hence digestPassword false, and the
    // double SHA-1 is kept beside it.
    const std::string credential = auth::to_string(auth::md5("dave:mongo:a1b2c3"));
    const std::string hash = auth::to_string(auth::sha1(auth::sha1("a1b2c3")));
    // Searched as one piece, so the order of the fields and the blanks between them are pinned
    // too.
    EXPECT_NE(created[0].find(R"({ "createUser" : "dave", "pwd" : ")" + credential +
                              R"(", "digestPassword" : false, "customData" : { "mysql_hash" : ")" + hash +
                              R"(" }, "roles" : [ "tarnelSqlUser" ])"),
              std::string::npos)
        << created[0];
    // The default role exists already: it is looked up, not made again.
    EXPECT_EQ(commands_with(R"("createRole")").size(), 0u);
}

TEST_F(admin_statement, create_user_refusals_create_nothing) {
    // Whatever is not a non-empty text after BY PASSWORD gives 1132. Two users in one statement
    // give 1235, and alice, whom the server already has, gives 1396.
    const struct {
        const char* sql;
        int error;
    } cases[] = {
        {"CREATE USER dave IDENTIFIED BY 'clear'", 1132},
        {"CREATE USER dave", 1132},
        {"CREATE USER dave IDENTIFIED BY PASSWORD ''", 1132},
        {"CREATE USER dave IDENTIFIED VIA mysql_native_password USING PASSWORD('clear')", 1132},
        {"CREATE USER dave IDENTIFIED WITH mysql_native_password AS 'a1b2c3'", 1132},
        {"CREATE USER dave IDENTIFIED BY PASSWORD 'a1' , erin IDENTIFIED BY PASSWORD 'b2'", 1235},
        {"CREATE USER alice IDENTIFIED BY PASSWORD 'a1b2c3'", 1396},
    };
    log_in_as("root");
    for (const auto& c : cases) EXPECT_EQ(error_of(c.sql), c.error) << c.sql;
    EXPECT_EQ(commands_with(R"("createUser")").size(), 0u);

    // alice exists but her role carries no privileges, so the statement that works for root is
    // refused with a different code.
    log_in_as("alice");
    EXPECT_EQ(error_of("CREATE USER dave IDENTIFIED BY PASSWORD 'a1b2c3'"), 1211);
    EXPECT_EQ(commands_with(R"("createUser")").size(), 0u);
}

TEST_F(admin_statement, kill_is_refused) {
    for (const char* sql : {"KILL 42", "KILL QUERY 42", "KILL CONNECTION 7", "KILL USER bob"}) {
        query::query statement(context, sql, false);
        try {
            statement.kill();
            // Records the failure without leaving the test, so the remaining forms of KILL are
            // still tried.
            ADD_FAILURE() << sql;
        } catch (const exception& e) {
            EXPECT_EQ(e.code(), 1235) << sql;
            EXPECT_STREQ(e.what(), "KILL not supported yet in TarnelSQL");
        }
    }
}

// One value whatever the form: the comment is a constant of the select list, so LIMIT,
// WHERE and aliases apply to it as to any literal.
TEST_F(admin_statement, version_comment_names_both_versions) {
    const std::string expected = std::string("TarnelSQL ") + version + "; TarnelW v2.1.0";
    // The backend is asked before the first statement is parsed; the v2.1.0 in the expected text
    // is the tarnelVersion of the server's buildInfo.
    context.verify_backend_version();
    // The number is the place of the comment in the select list: 1 in the last form, where a
    // literal comes first.
    const std::pair<const char*, std::size_t> forms[] = {{"SELECT @@version_comment LIMIT 1", 0},
                                                         {"select @@VERSION_COMMENT", 0},
                                                         {"SELECT @@version_comment AS v", 0},
                                                         {"SELECT 1, @@global.version_comment", 1}};
    for (const auto& [sql, position] : forms) {
        query::query statement(context, sql, false);
        EXPECT_TRUE(statement.try_single_document().view().empty()) << sql;
        const auto& value = statement.get_tree().master()._select_list.at(position).expression->bson();
        // Stops here if the item was not turned into a constant, since the next line dereferences
        // it.
        ASSERT_TRUE(value) << sql;
        EXPECT_EQ(std::string(value->get_utf8().value), expected) << sql;
    }
}

TEST_F(admin_statement, other_statements_have_no_single_row_answer) {
    for (const char* sql : {"SELECT @@version_comment AS v", "SELECT a FROM t", "SHOW TABLES", "SET @maxTimeMS = 5"}) {
        query::query statement(context, sql, false);
        EXPECT_TRUE(statement.try_single_document().view().empty()) << sql;
    }
}

TEST_F(admin_statement, explain_shows_the_collection_and_the_pipeline) {
    query::query statement(context, "EXPLAIN SELECT a FROM t WHERE a > 1", false);
    const auto answer = statement.try_single_document();
    std::vector<std::string> keys;
    for (const auto& element : answer.view()) keys.emplace_back(element.key());
    // Compares the keys in sequence, so the order of the two columns is fixed as well.
    EXPECT_EQ(keys, (std::vector<std::string>{"Collection", "Pipeline"}));
    EXPECT_EQ(std::string(answer.view()["Collection"].get_utf8().value), "t");
    const std::string pipeline(answer.view()["Pipeline"].get_utf8().value);
    // EXPLAIN shows the same text as printing the statement, although the query was made without
    // building its pipeline.
    EXPECT_EQ(pipeline, statement.to_string());
    EXPECT_EQ(pipeline.rfind("db.t.aggregate([\n", 0), 0u) << pipeline;
    EXPECT_NE(pipeline.find("$match"), std::string::npos) << pipeline;
    // Nothing ran on the backend.
    EXPECT_EQ(commands_with(R"("aggregate")").size(), 0u);
}

TEST_F(admin_statement, explain_of_a_statement_that_cannot_be_translated_is_its_error) {
    // Stands outside the try on purpose of the check: the statement must parse, and the error has
    // to come from asking for the answer.
    query::query statement(context, "EXPLAIN UPDATE t SET a = 1", false);
    try {
        statement.try_single_document();
        FAIL() << "no error";
    } catch (const exception& e) {
        EXPECT_EQ(e.code(), 1235);
    }
}

}  // namespace
}  // namespace tarnelsql
