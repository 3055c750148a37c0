// SHOW forms, KILL, CREATE USER, the version comment and EXPLAIN through the real mariadb
// client, with what the stand-in server receives and what the gateway logs.
#include <gtest/gtest.h>

#include "fixture.h"
#include "mysql/auth.h"
#include "version.h"

namespace gateway_test {
namespace {

namespace auth = tarnelsql::mysql::protocol::auth;

// Secrets of the session: none of them may reach the gateway's log.
const char* const new_password = "Zq7-new-user-pw";
const char* const clear_password = "Kd9-clear-text";

std::string credential(const std::string& user, const std::string& password) {
    return auth::to_string(auth::md5(user + ":mongo:" + password));
}

// Catalogue and information-schema rows of test.t1, and one backend operation that carries
// credentials.
std::string admin_fixture() {
    const std::string columns = R"js([
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "a", "raw_type": 16,
         "TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "COLUMN_NAME": "a", "COLUMN_TYPE": "int", "IS_NULLABLE": "YES",
         "COLUMN_KEY": "", "COLUMN_DEFAULT": null, "EXTRA": ""},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "s", "raw_type": 2,
         "TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "COLUMN_NAME": "s", "COLUMN_TYPE": "varchar(65535)",
         "IS_NULLABLE": "YES", "COLUMN_KEY": "", "COLUMN_DEFAULT": null, "EXTRA": ""}])js";
    const std::string tables = R"js([
        {"table_schema": "test", "table_name": "t1", "table_rows": 1,
         "TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "ENGINE": "TarnelW", "TABLE_ROWS": 1}])js";
    const std::string statistics = R"js([
        {"TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "NON_UNIQUE": 0, "INDEX_NAME": "PRIMARY", "SEQ_IN_INDEX": 1,
         "COLUMN_NAME": "_id", "INDEX_TYPE": "BTREE"},
        {"TABLE_SCHEMA": "sales", "TABLE_NAME": "t1", "NON_UNIQUE": 1, "INDEX_NAME": "other", "SEQ_IN_INDEX": 1,
         "COLUMN_NAME": "b", "INDEX_TYPE": "BTREE"}])js";
    const std::string inprog = R"js([{"inprog": [
        {"opid": 12, "client": "10.1.2.3:4567", "ns": "admin.$cmd", "op": "command", "secs_running": 2,
         "active": true, "query": {"createUser": "eve", "pwd": "00112233445566778899aabbccddeeff",
                                    "customData": {"mysql_hash": "ffeeddccbbaa99887766554433221100ffeeddcc"}}}]}])js";
    return R"js({"databases": {"test": {
                 "t1": [{"a": 1, "s": "x"}],
                 "system.information_schema.schemata": [{"SCHEMA_NAME": "test"}, {"SCHEMA_NAME": "sales"}],
                 "system.information_schema.table_names": [{"TABLE_SCHEMA": "test", "TABLE_NAME": "t1",
                                                            "TABLE_TYPE": "BASE TABLE"}],
                 "system.information_schema.columns": )js" +
           columns + R"js(, "system.information_schema.tables": )js" + tables +
           R"js(, "system.information_schema.statistics": )js" + statistics + R"js(,
                 "$cmd.sys.inprog": )js" +
           inprog + R"js(},
               "sales": {"t2": [{"b": 2}]}},
               "users": [{"user": "alice", "pwd": "secret", "customData": {"mysql_hash": ")js" +
           stored_hash("secret") + R"js("}, "roles": ["tarnelSqlUser"]}],
               "roles": [{"role": "tarnelSqlUser", "db": "admin", "privileges": [], "roles": []}],
               "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0"}})js";
}

class admin_statements : public ::testing::Test {
protected:
    // At debug level, so that the secret check below also covers the debug lines.
    static void SetUpTestSuite() { _servers = new servers(admin_fixture(), {"--debug"}); }
    static void TearDownTestSuite() {
        EXPECT_EQ(_servers->gateway.stop(), 0) << _servers->gateway.log();
        // Whatever ran, no secret of these tests reached a log line.
        const std::string log = _servers->gateway.log();
        EXPECT_NE(log.find(" D "), std::string::npos) << "no debug lines in the log";
        for (const std::string& secret :
             {std::string(new_password), std::string(clear_password), credential("dave", new_password),
              stored_hash(new_password), std::string("00112233445566778899aabbccddeeff"),
              std::string("ffeeddccbbaa99887766554433221100ffeeddcc")}) {
            EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        }
        delete _servers;
        _servers = nullptr;
    }
    static int port() { return _servers->gateway.port(); }
    static servers* _servers;
};

servers* admin_statements::_servers = nullptr;

// The client echoes a failed statement before the error line.
std::string error_line(const std::string& err) {
    const auto start = err.rfind("ERROR ");
    return start == std::string::npos ? err : err.substr(start);
}

struct answer_case {
    const char* sql;
    const char* out;
};

TEST_F(admin_statements, show_forms_answer_with_their_column_layouts) {
    const answer_case cases[] = {
        {"SHOW VARIABLES WHERE Variable_name = 'autocommit'", "Variable_name\tValue\nautocommit\tON\n"},
        {"SHOW GLOBAL STATUS LIKE 'admin_commands'", "Variable_name\tValue\nadmin_commands\t0\n"},
        {"SHOW COLLATION",
         "Collation\tCharset\tId\tDefault\tCompiled\tSortlen\n"
         "latin1_bin\tlatin1\t47\t\tYes\t1\n"
         "latin1_swedish_ci\tlatin1\t8\tYes\tYes\t1\n"
         "utf8_general_ci\tutf8\t33\tYes\tYes\t1\n"
         "utf8_bin\tutf8\t83\t\tYes\t1\n"
         "binary\tbinary\t63\tYes\tYes\t1\n"},
        {"SHOW CREATE TABLE t1",
         "Table\tCreate Table\n"
         "t1\tCREATE TABLE `t1` (\\n  `a` int DEFAULT NULL,\\n  `s` varchar(65535) DEFAULT NULL\\n) "
         "ENGINE=TarnelW DEFAULT CHARSET=utf8\n"},
        {"SHOW PROCESSLIST",
         "Id\tUser\tHost\tdb\tCommand\tTime\tState\tInfo\tProgress\n"
         "12\t\t10.1.2.3:4567\tadmin.$cmd\tcommand\t2\tActive\t"
         R"({ "createUser" : "eve", "pwd" : "********", "customData" : { "mysql_hash" : "********" } })"
         "\t0\n"},
        {"SHOW WARNINGS", ""},
        {"SHOW DATABASES", "Database\nsales\ntest\n"},
        {"SHOW TABLES", "Tables_in_test\nt1\n"},
        {"SHOW TABLES LIKE 'T%'", "Tables_in_test (T%)\nt1\n"},
        {"SHOW TABLES LIKE 'x%'", ""},
        {"SHOW COLUMNS FROM t1",
         "Field\tType\tNull\tKey\tDefault\tExtra\na\tint\tYES\t\tNULL\t\ns\tvarchar(65535)\tYES\t\tNULL\t\n"},
        {"SHOW TABLE STATUS",
         "Name\tEngine\tVersion\tRow_format\tRows\tAvg_row_length\tData_length\tMax_data_length\tIndex_length\t"
         "Data_free\tAuto_increment\tCreate_time\tUpdate_time\tCheck_time\tCollation\tChecksum\tCreate_options\t"
         "Comment\tMax_index_length\tTemporary\n"
         "t1\tTarnelW\tNULL\tNULL\t1\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\t"
         "NULL\tNULL\n"},
        // The keys the database lists for the table, under the column names MySQL gives them.
        {"SHOW KEYS FROM t1",
         "Table\tNon_unique\tKey_name\tSeq_in_index\tColumn_name\tCollation\tCardinality\tSub_part\tPacked\t"
         "Null\tIndex_type\tComment\tIndex_comment\tIgnored\n"
         "t1\t0\tPRIMARY\t1\t_id\tNULL\tNULL\tNULL\tNULL\tNULL\tBTREE\tNULL\tNULL\tNULL\n"},
        {"SHOW INDEX FROM t1 WHERE Key_name = 'nope'", ""},
        // The empty answer: one column and no row, which batch mode does not print.
        {"SHOW ENGINES", ""},
        {"SHOW VARIABLES LIKE 'no_such_variable'", ""},
    };
    for (const auto& c : cases) {
        const auto result = mariadb(port(), "alice", "secret", c.sql, {"-D", "test"});
        EXPECT_EQ(result.status, 0) << c.sql << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.sql;
    }
}

// LIKE and WHERE of the SHOW forms the gateway answers itself, evaluated as MySQL evaluates
// them: column names in any letter case, texts compared without regard to case.
TEST_F(admin_statements, show_filters_keep_the_rows_mysql_keeps) {
    const char* const collation_head = "Collation\tCharset\tId\tDefault\tCompiled\tSortlen\n";
    const std::string version = "Variable_name\tValue\nversion\t";
    struct filter_case {
        const char* sql;
        std::string out;  // the rows, or with prefix true the rows' beginning
        bool prefix;
    };
    const filter_case cases[] = {
        {"SHOW VARIABLES WHERE Variable_name = 'nosuch' AND Value = 'x'", "", false},
        {"SHOW VARIABLES WHERE variable_name = 'VERSION'", version, true},
        {"SHOW VARIABLES WHERE Variable_name IN ('version', 'port')", "Variable_name\tValue\nport\t0\nversion\t", true},
        {"SHOW VARIABLES WHERE Variable_name <> 'version' AND Variable_name LIKE 'version%'",
         "Variable_name\tValue\nversion_comment\t", true},
        {"SHOW STATUS WHERE VARIABLE_NAME = 'admin_commands' OR Value IS NULL",
         "Variable_name\tValue\nadmin_commands\t0\n", false},
        {"SHOW COLLATION LIKE 'utf8%'",
         std::string(collation_head) + "utf8_general_ci\tutf8\t33\tYes\tYes\t1\nutf8_bin\tutf8\t83\t\tYes\t1\n", false},
        {"SHOW COLLATION WHERE Id = 8", std::string(collation_head) + "latin1_swedish_ci\tlatin1\t8\tYes\tYes\t1\n",
         false},
        {"SHOW COLLATION WHERE id NOT BETWEEN 40 AND 90 AND charset <> 'LATIN1'",
         std::string(collation_head) + "utf8_general_ci\tutf8\t33\tYes\tYes\t1\n", false},
        {"SHOW COLLATION WHERE Id NOT IN (8, 33, NULL)", "", false},
        {"SHOW COLLATION WHERE `Default` = '' AND Id > '50x'",
         std::string(collation_head) + "utf8_bin\tutf8\t83\t\tYes\t1\n", false},
        {"SHOW DATABASES WHERE `Database` = 'nope'", "", false},
        {"SHOW DATABASES WHERE `database` LIKE 'S%'", "Database\nsales\n", false},
    };
    for (const auto& c : cases) {
        const auto result = mariadb(port(), "alice", "secret", c.sql, {"-D", "test"});
        EXPECT_EQ(result.status, 0) << c.sql << ": " << result.err;
        if (c.prefix) {
            EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << c.sql << ": " << result.out.substr(0, 200);
            EXPECT_EQ(result.out.find("\nversion\t"), result.out.rfind("\nversion\t")) << c.sql;
        } else {
            EXPECT_EQ(result.out, c.out) << c.sql;
        }
    }
    const answer_case refusals[] = {
        {"SHOW VARIABLES WHERE nosuch = 1",
         "ERROR 1054 (TLX04) at line 1: Unknown column 'nosuch' in 'where clause'\n"},
        {"SHOW VARIABLES WHERE LENGTH(Value) = 1",
         "ERROR 1235 (TLX15) at line 1: This WHERE condition of a SHOW statement not supported yet in TarnelSQL\n"},
    };
    for (const auto& c : refusals) {
        const auto result = mariadb(port(), "alice", "secret", c.sql, {"-D", "test"});
        EXPECT_EQ(result.status, 1) << c.sql;
        EXPECT_EQ(error_line(result.err), c.out) << c.sql;
    }
}

// A system variable SET gave the session reads back the same in every form: SHOW VARIABLES
// as the engine shows its own values (ON and OFF for a switch), @@name as a number; the
// global value and DEFAULT give the engine's.
TEST_F(admin_statements, show_variables_reads_back_what_set_kept) {
    const answer_case cases[] = {
        {"SET autocommit = 0; SHOW VARIABLES LIKE 'autocommit'", "Variable_name\tValue\nautocommit\tOFF\n"},
        {"SET autocommit = OFF; SHOW SESSION VARIABLES WHERE Variable_name = 'autocommit' AND Value = 'off'",
         "Variable_name\tValue\nautocommit\tOFF\n"},
        {"SET autocommit = 0; SHOW GLOBAL VARIABLES LIKE 'autocommit'", "Variable_name\tValue\nautocommit\tON\n"},
        {"SET autocommit = 0; SELECT @@autocommit, @@global.autocommit", "@@autocommit\t@@global.autocommit\n0\t1\n"},
        {"SET @@session.wait_timeout = 30; SHOW VARIABLES LIKE 'wait_timeout'",
         "Variable_name\tValue\nwait_timeout\t30\n"},
        {"SET wait_timeout = 30; SET wait_timeout = DEFAULT; SHOW VARIABLES LIKE 'wait_timeout'",
         "Variable_name\tValue\nwait_timeout\t28800\n"},
        {"SET time_zone = '+01:00'; SHOW VARIABLES LIKE 'time_zone'; SELECT @@time_zone",
         "Variable_name\tValue\ntime_zone\t+01:00\n@@time_zone\n+01:00\n"},
    };
    for (const auto& c : cases) {
        const auto result = mariadb(port(), "alice", "secret", c.sql, {"-D", "test"});
        EXPECT_EQ(result.status, 0) << c.sql << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.sql;
    }
}

TEST_F(admin_statements, refusals_are_single_clear_errors) {
    const answer_case cases[] = {
        {"KILL 1", "ERROR 1235 (TLX15) at line 1: KILL not supported yet in TarnelSQL\n"},
        {"KILL QUERY 1", "ERROR 1235 (TLX15) at line 1: KILL not supported yet in TarnelSQL\n"},
        {"SHOW CREATE TABLE nope", "ERROR 1051 (TLX14) at line 1: Unknown table 'nope'\n"},
        {"SHOW KEYS FROM nope", "ERROR 1051 (TLX14) at line 1: Unknown table 'nope'\n"},
        {"SHOW VARIABLES LIKE 'x\\\\'",
         "ERROR 1149 (TLX20) at line 1: Syntax Error: the LIKE pattern ends in an escape character\n"},
        // Only root creates users; the clear-text form is refused first.
        {"CREATE USER dave IDENTIFIED BY PASSWORD 'abc'",
         "ERROR 1211 (TLX12) at line 1: Cannot create user - must be logged in as root\n"},
    };
    for (const auto& c : cases) {
        const auto result = mariadb(port(), "alice", "secret", c.sql, {"-D", "test"});
        EXPECT_EQ(result.status, 1) << c.sql;
        EXPECT_EQ(error_line(result.err), c.out) << c.sql;
    }
}

TEST_F(admin_statements, create_user_refuses_passwords_anyone_could_compute_or_read) {
    const std::string hash_error =
        "ERROR 1132 (TLX09) at line 1: Password must be specified using 'IDENTIFIED BY PASSWORD' syntax\n";
    const answer_case cases[] = {
        {"CREATE USER erin", hash_error.c_str()},
        {"CREATE USER erin IDENTIFIED BY PASSWORD ''", hash_error.c_str()},
        {"CREATE USER erin IDENTIFIED BY 'Kd9-clear-text'", hash_error.c_str()},
        {"CREATE USER erin IDENTIFIED BY PASSWORD 'a1', frank IDENTIFIED BY PASSWORD 'b2'",
         "ERROR 1235 (TLX15) at line 1: CREATE USER with more than one user not supported yet in TarnelSQL\n"},
    };
    for (const auto& c : cases) {
        const auto result = mariadb(port(), "root", "rootpw", c.sql);
        EXPECT_EQ(result.status, 1) << c.sql;
        EXPECT_EQ(error_line(result.err), c.out) << c.sql;
    }
    EXPECT_TRUE(_servers->commands_with(R"("createUser" : "erin")").empty());
    EXPECT_TRUE(_servers->commands_with(R"("createUser" : "frank")").empty());
}

TEST_F(admin_statements, created_user_logs_in_with_the_given_text) {
    const auto before = _servers->backend.command_log().size();
    const auto created = mariadb(port(), "root", "rootpw",
                                 std::string("CREATE USER dave IDENTIFIED BY PASSWORD '") + new_password + "'");
    ASSERT_EQ(created.status, 0) << created.err;

    // Exactly what the backend receives for the creation, in order (root has no backend
    // login of its own: user "").
    std::vector<std::string> received;
    const auto log = _servers->backend.command_log();
    for (size_t i = before; i < log.size(); ++i) {
        if (log[i].find(R"("db" : "admin")") != std::string::npos) received.push_back(log[i]);
    }
    const std::string expected[] = {
        R"({ "db" : "admin", "user" : "", "command" : { "usersInfo" : { "user" : "dave" }, "showCredentials" : true, "$db" : "admin" } })",
        R"({ "db" : "admin", "user" : "", "command" : { "rolesInfo" : "tarnelSqlUser", "$db" : "admin" } })",
        R"({ "db" : "admin", "user" : "", "command" : { "update" : "system.version", "ordered" : true, "$db" : "admin", "updates" : [ { "q" : { "_id" : "authSchema" }, "u" : { "_id" : "authSchema", "currentVersion" : { "$numberInt" : "3" } }, "upsert" : true } ] } })",
        R"({ "db" : "admin", "user" : "", "command" : { "createUser" : "dave", "pwd" : ")" +
            credential("dave", new_password) + R"(", "digestPassword" : false, "customData" : { "mysql_hash" : ")" +
            stored_hash(new_password) + R"(" }, "roles" : [ "tarnelSqlUser" ], "$db" : "admin" } })",
    };
    ASSERT_EQ(received.size(), std::size(expected));
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i], expected[i]);

    const auto login_from = _servers->backend.command_log().size();
    const auto login = mariadb(port(), "dave", new_password, "SELECT @@version_comment LIMIT 1");
    ASSERT_EQ(login.status, 0) << login.err;
    EXPECT_EQ(login.out, std::string("@@version_comment\nTarnelSQL ") + tarnelsql::version + "; TarnelW v2.1.0\n");

    // The login: a nonce, then the proof computed from the stored credential.
    const auto after = _servers->backend.command_log();
    std::string nonce_line, authenticate_line;
    for (size_t i = login_from; i < after.size(); ++i) {
        if (after[i].find(R"("getnonce")") != std::string::npos && nonce_line.empty()) nonce_line = after[i];
        if (after[i].find(R"("authenticate")") != std::string::npos) authenticate_line = after[i];
    }
    ASSERT_FALSE(nonce_line.empty());
    ASSERT_FALSE(authenticate_line.empty());
    const std::string nonce_key = R"("nonce" : ")";
    const auto at = authenticate_line.find(nonce_key);
    ASSERT_NE(at, std::string::npos) << authenticate_line;
    const std::string nonce = authenticate_line.substr(at + nonce_key.size(), 16);
    const std::string key = auth::to_string(auth::md5(nonce + "dave" + credential("dave", new_password)));
    EXPECT_EQ(nonce_line, R"({ "db" : "admin", "user" : "", "command" : { "getnonce" : true, "$db" : "admin" } })");
    EXPECT_EQ(
        authenticate_line,
        R"({ "db" : "admin", "user" : "", "command" : { "authenticate" : { "$numberInt" : "1" }, "user" : "dave", "nonce" : ")" +
            nonce + R"(", "mechanism" : "MONGODB-CR", "key" : ")" + key + R"(", "$db" : "admin" } })");
}

// IF NOT EXISTS keeps an existing user and answers OK with MySQL's note; OR REPLACE gives it
// the new password through the backend's own user command.
TEST_F(admin_statements, existing_user_is_kept_or_replaced) {
    const std::string first = "Gn5-first-pw", second = "Gn6-second-pw";
    const auto create = [&](const std::string& form, const std::string& password,
                            const std::vector<std::string>& extra = {}) {
        return mariadb(port(), "root", "rootpw", form + " gina IDENTIFIED BY PASSWORD '" + password + "'", extra);
    };
    ASSERT_EQ(create("CREATE USER IF NOT EXISTS", first).status, 0);
    const std::string note = "Can't create user 'gina'@'%'; it already exists";
    const auto kept = create("CREATE USER IF NOT EXISTS", second, {"--show-warnings"});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.out.find("Note (Code 1973): " + note), std::string::npos) << kept.out;
    const auto listed =
        mariadb(port(), "root", "rootpw",
                "CREATE USER IF NOT EXISTS gina IDENTIFIED BY PASSWORD 'x'; SHOW WARNINGS; SHOW WARNINGS; "
                "SELECT 1; SHOW WARNINGS");
    EXPECT_EQ(listed.out,
              "Level\tCode\tMessage\nNote\t1973\t" + note + "\nLevel\tCode\tMessage\nNote\t1973\t" + note + "\n1\n1\n")
        << listed.err;
    EXPECT_NE(create("CREATE USER", second)
                  .err.find("ERROR 1396 (TLX10) at line 1: Cannot create a user that already exists"),
              std::string::npos);
    EXPECT_EQ(mariadb(port(), "gina", first, "SELECT 1").status, 0);
    EXPECT_NE(mariadb(port(), "gina", second, "SELECT 1").status, 0);

    const auto replaced = create("CREATE OR REPLACE USER", second);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(_servers->commands_with(R"("updateUser" : "gina")").size(), 1u);
    EXPECT_EQ(mariadb(port(), "gina", second, "SELECT 1").status, 0);
    EXPECT_NE(mariadb(port(), "gina", first, "SELECT 1").status, 0);
}

TEST_F(admin_statements, explain_shows_the_pipeline_and_runs_nothing) {
    const auto before = _servers->commands_with(R"("aggregate" : "t1")").size();
    const auto result = mariadb(port(), "alice", "secret", "EXPLAIN SELECT a FROM t1 WHERE a > 0", {"-D", "test"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("Collection\tPipeline\nt1\tdb.t1.aggregate([\\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("$match"), std::string::npos) << result.out;
    EXPECT_EQ(_servers->commands_with(R"("aggregate" : "t1")").size(), before);
}

}  // namespace
}  // namespace gateway_test
