// Answers the gateway makes itself, as MySQL makes them, through the real mariadb client and
// the clients that MySQL tools build on (SQLAlchemy over PyMySQL).
#include <gtest/gtest.h>

#include "fixture.h"
#include "version.h"

namespace gateway_test {
namespace {

// Database test with its information schema (t1 as in examples/standin.json); database sales
// with a table and no information schema.
std::string answers_fixture() {
    return R"js({"databases": {
        "test": {
          "t1": [{"_id": 1, "a": 1}, {"_id": 2, "a": 2}],
          "system.information_schema.schemata": [{"SCHEMA_NAME": "test"}, {"SCHEMA_NAME": "sales"}],
          "system.information_schema.table_names": [
            {"TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "TABLE_TYPE": "BASE TABLE"}],
          "system.information_schema.columns": [
            {"table_schema": "test", "table_name": "t1", "raw_column_name": "_id", "raw_type": 16,
             "TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "COLUMN_NAME": "_id", "COLUMN_TYPE": "int",
             "IS_NULLABLE": "NO", "COLUMN_KEY": "PRI", "COLUMN_DEFAULT": null, "EXTRA": ""},
            {"table_schema": "test", "table_name": "t1", "raw_column_name": "a", "raw_type": 16,
             "TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "COLUMN_NAME": "a", "COLUMN_TYPE": "int",
             "IS_NULLABLE": "YES", "COLUMN_KEY": "", "COLUMN_DEFAULT": null, "EXTRA": ""}],
          "system.information_schema.tables": [
            {"table_schema": "test", "table_name": "t1", "table_rows": {"$numberLong": "2"},
             "TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "ENGINE": "TarnelW", "TABLE_ROWS": 2}]},
        "sales": {"t2": [{"b": 2}]}},
      "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0", "debug": false}})js";
}

class mysql_answers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _servers = new servers(answers_fixture()); }
    static void TearDownTestSuite() { stop_suite_servers(_servers); }
    static int port() { return _servers->gateway.port(); }
    static servers* _servers;
};

servers* mysql_answers::_servers = nullptr;

// The client echoes a failed statement before the error line.
std::string error_line(const std::string& err) {
    const auto start = err.rfind("ERROR ");
    return start == std::string::npos ? err : err.substr(start);
}

struct answer_case {
    const char* db;  // the login's database; null for none
    const char* sql;
    const char* out;  // the rows in batch mode, or the error line
};

void expect_answers(int port, const std::vector<answer_case>& cases) {
    for (const auto& c : cases) {
        std::vector<std::string> extra;
        if (c.db) extra = {"-D", c.db};
        const auto result = mariadb(port, "root", "rootpw", c.sql, extra);
        const bool error = std::string(c.out).rfind("ERROR ", 0) == 0;
        EXPECT_EQ(result.status, error ? 1 : 0) << c.sql << ": " << result.err;
        EXPECT_EQ(error ? error_line(result.err) : result.out, c.out) << (c.db ? c.db : "(none)") << ": " << c.sql;
    }
}

// A statement that reads no table answers its row, and SHOW DATABASES lists the databases,
// whatever the current database: none, or one without an information schema.
TEST_F(mysql_answers, statements_without_a_table_answer_in_any_database) {
    expect_answers(
        port(),
        {
            {nullptr, "SELECT 1", "1\n1\n"},
            {nullptr, "SELECT DATABASE()", "DATABASE()\nNULL\n"},
            {nullptr, "SELECT 'a' AS x, NULL, 2.5, @nothing", "x\tNULL\t2.5\t@nothing\na\tNULL\t2.5\tNULL\n"},
            {nullptr, "SHOW DATABASES", "Database\nsales\ntest\n"},
            {nullptr, "SHOW TABLES FROM test", "Tables_in_test\nt1\n"},
            {nullptr, "SHOW COLUMNS FROM test.t1",
             "Field\tType\tNull\tKey\tDefault\tExtra\n_id\tint\tNO\tPRI\tNULL\t\na\tint\tYES\t\tNULL\t\n"},
            {"sales", "SELECT 1 AS one, DATABASE()", "one\tDATABASE()\n1\tsales\n"},
            {"sales", "SHOW DATABASES LIKE 'T%'", "Database (T%)\ntest\n"},
            {"test", "SHOW DATABASES", "Database\nsales\ntest\n"},
            {"test", "SELECT 1 LIMIT 0", ""},
            {"test", "SELECT 1 LIMIT 1, 1", ""},
            // A computed value needs a document of the current database; arithmetic of literals
            // is computed before.
            {nullptr, "SELECT UPPER('a')", "ERROR 1046 (3D000) at line 1: No database selected\n"},
            {nullptr, "SELECT 1 + 1", "1 + 1\n2\n"},
            {nullptr, "USE nosuchdb", "ERROR 1049 (42000) at line 1: Unknown database 'nosuchdb'\n"},
            {"test", "SHOW TABLES FROM nosuchdb", "ERROR 1049 (42000) at line 1: Unknown database 'nosuchdb'\n"},
            {nullptr, "SHOW TABLES FROM nosuchdb", "ERROR 1049 (42000) at line 1: Unknown database 'nosuchdb'\n"},
            {"nosuchdb", "SELECT 1", "ERROR 1049 (42000): Unknown database 'nosuchdb'\n"},
        });
}

// A user variable keeps the value and the type SET gave it for the session, and every clause
// reads it; a system variable the gateway accepts reads back what was set.
TEST_F(mysql_answers, variables_keep_what_set_gave_them) {
    expect_answers(
        port(),
        {
            {"test", "SET @x = 2; SELECT @x; SELECT a FROM t1 WHERE a = @x", "@x\n2\na\n2\n"},
            {"test", "SET @x = 1; SELECT a, a + @x AS b FROM t1 WHERE a >= @x GROUP BY a HAVING b > @x ORDER BY a",
             "a\tb\n1\t2\n2\t3\n"},
            {"test", "SET @f = 1.5, @t = 'abc', @n = NULL, @neg = -3; SET @c = @f; SELECT @f, @t, @n, @neg, @c, @never",
             "@f\t@t\t@n\t@neg\t@c\t@never\n1.5\tabc\tNULL\t-3\t1.5\tNULL\n"},
            {"test", "SET @maxtimems = 7; SELECT @maxTimeMS", "@maxTimeMS\n7\n"},
            // A variable as a condition is its value's truth; one never set (or set to NULL) is
            // NULL, and so is a comparison with it.
            {"test", "SET @x = 2; SELECT a FROM t1 WHERE @x AND a = @x", "a\n2\n"},
            {"test", "SET @z = 0; SELECT a FROM t1 WHERE @z", ""},
            {"test", "SET @n = NULL; SELECT a FROM t1 WHERE a < @n", ""},
            {"test", "SELECT a FROM t1 WHERE @never", ""},
            {"test", "SELECT a, a = @never FROM t1 WHERE a = 1", "a\ta = @never\n1\tNULL\n"},
            {nullptr, "SET autocommit = 0, sql_mode = 'ANSI'; SELECT @@autocommit, @@sql_mode",
             "@@autocommit\t@@sql_mode\n0\tANSI\n"},
            {nullptr, "SET autocommit = OFF; SET autocommit = DEFAULT; SELECT @@autocommit", "@@autocommit\n1\n"},
            {nullptr, "SET @x = 1 + 1",
             "ERROR 1235 (TLX15) at line 1: SET of a user variable to an expression not supported yet in "
             "TarnelSQL\n"},
            {nullptr, "SET GLOBAL autocommit = 0",
             "ERROR 1235 (TLX15) at line 1: SET of the global variable autocommit not supported yet in TarnelSQL\n"},
            {nullptr, "SET max_connections = 5",
             "ERROR 1235 (TLX15) at line 1: SET of the global variable max_connections not supported yet in "
             "TarnelSQL\n"},
            {nullptr, "SET version = 'x'",
             "ERROR 1235 (TLX15) at line 1: SET of the read-only variable version not supported yet in TarnelSQL\n"},
        });
}

// One version and one comment whatever the form, and the clauses apply to them; the backend
// of this fixture is no debug build ("debug": false).
TEST_F(mysql_answers, version_values_are_one_whatever_the_form) {
    const std::string comment = std::string("TarnelSQL ") + tarnelsql::version + "; TarnelW v2.1.0";
    const std::string version = tarnelsql::mysql_version;
    const std::string alone = "@@version_comment\n" + comment + "\n";
    const std::string aliased = "v\n" + comment + "\n";
    const std::string beside = "@@version_comment\t1\n" + comment + "\t1\n";
    const std::string both = "@@version\tVERSION()\n" + version + "\t" + version + "\n";
    expect_answers(port(), {
                               {nullptr, "SELECT @@version_comment LIMIT 1", alone.c_str()},
                               {"test", "SELECT @@version_comment AS v", aliased.c_str()},
                               {"test", "SELECT @@version_comment, 1", beside.c_str()},
                               {"test", "SELECT @@version_comment LIMIT 0", ""},
                               {"test", "SELECT @@version_comment FROM t1 WHERE 1 = 0", ""},
                               {"test", "SELECT @@version, VERSION()", both.c_str()},
                               {nullptr, "SELECT @@no_such_var",
                                "ERROR 1193 (HY000) at line 1: Unknown system variable 'no_such_var'\n"},
                           });
    // The client shows the handshake's version (without its "5.5.5-") and the comment.
    const auto status = mariadb(port(), "root", "rootpw", "\\s");
    EXPECT_NE(status.out.find("Server version:\t\t" + version + " " + comment + "\n"), std::string::npos) << status.out;
}

// SQLAlchemy's MySQL dialect over PyMySQL: connect without a database, list and reflect.
TEST_F(mysql_answers, sqlalchemy_connects_without_a_database_and_reflects_a_table) {
    const std::string script = R"py(
import sys, sqlalchemy
engine = sqlalchemy.create_engine('mysql+pymysql://root:rootpw@127.0.0.1:%s/' % sys.argv[1])
with engine.connect() as c:
    print(c.execute(sqlalchemy.text('SELECT 1')).scalar())
    inspector = sqlalchemy.inspect(c)
    print(inspector.get_schema_names())
    print(inspector.get_table_names(schema='test'))
    t = sqlalchemy.Table('t1', sqlalchemy.MetaData(), autoload_with=c, schema='test')
    print([(column.name, str(column.type)) for column in t.columns])
)py";
    const auto result = run_command({"/usr/bin/python3", "-c", script, std::to_string(port())}, "", 60);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "1\n['sales', 'test']\n['t1']\n[('_id', 'INTEGER'), ('a', 'INTEGER')]\n") << result.err;
}

// The column names of each statement's answer, one line each ("name|name|..."), or the error,
// through PyMySQL: the mariadb client prints no column of an answer without rows.
std::string column_names(int port, const std::vector<std::string>& statements) {
    std::string script = R"py(
import sys, pymysql
c = pymysql.connect(host='127.0.0.1', port=int(sys.argv[1]), user='root', password='rootpw', database='test')
cur = c.cursor()
for s in sys.argv[2:]:
    try:
        cur.execute(s)
        print('|'.join(d[0] for d in cur.description))
    except pymysql.MySQLError as e:
        print('ERROR %d' % e.args[0])
)py";
    std::vector<std::string> args = {"/usr/bin/python3", "-c", script, std::to_string(port)};
    args.insert(args.end(), statements.begin(), statements.end());
    const auto result = run_command(args, "", 60);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

// An answer without rows still names the columns MySQL names for the form.
TEST_F(mysql_answers, empty_answers_name_their_own_columns) {
    const std::string user_columns =
        "Host|User|Password|Select_priv|Insert_priv|Update_priv|Delete_priv|Create_priv|Drop_priv|Reload_priv|"
        "Shutdown_priv|Process_priv|File_priv|Grant_priv|References_priv|Index_priv|Alter_priv|Show_db_priv|"
        "Super_priv|Create_tmp_table_priv|Lock_tables_priv|Execute_priv|Repl_slave_priv|Repl_client_priv|"
        "Create_view_priv|Show_view_priv|Create_routine_priv|Alter_routine_priv|Create_user_priv|Event_priv|"
        "Trigger_priv|Create_tablespace_priv|Delete_history_priv|ssl_type|ssl_cipher|x509_issuer|x509_subject|"
        "max_questions|max_updates|max_connections|max_user_connections|plugin|authentication_string|"
        "password_expired|is_role|default_role|max_statement_time";
    const std::string routine_columns =
        "Db|Name|Type|Definer|Modified|Created|Security_type|Comment|character_set_client|collation_connection|"
        "Database Collation";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SHOW ENGINES", "Engine|Support|Comment|Transactions|XA|Savepoints"},
        {"SHOW TRIGGERS",
         "Trigger|Event|Table|Statement|Timing|Created|sql_mode|Definer|character_set_client|collation_connection|"
         "Database Collation"},
        {"SHOW FUNCTION STATUS", routine_columns},
        {"SHOW PROCEDURE STATUS", routine_columns},
        {"SHOW EVENTS",
         "Db|Name|Definer|Time zone|Type|Execute at|Interval value|Interval field|Starts|Ends|Status|Originator|"
         "character_set_client|collation_connection|Database Collation"},
        {"SHOW PLUGINS", "Name|Status|Type|Library|License"},
        {"SHOW PROCESSLIST", "Id|User|Host|db|Command|Time|State|Info|Progress"},
        {"SHOW SESSION STATUS LIKE 'Ssl_cipher'", "Variable_name|Value"},
        {"SHOW VARIABLES LIKE 'no_such_variable'", "Variable_name|Value"},
        {"SELECT * FROM mysql.user", user_columns},
        {"SELECT User, Host FROM mysql.user", "User|Host"},
        {"SELECT mysql.user.User FROM mysql.user", "User"},
        {"SELECT u.User, d.Db FROM mysql.user u JOIN mysql.db d ON u.User = d.User", "User|Db"},
        {"SELECT a, _id + 1 AS n FROM t1 LIMIT 0", "a|n"},
        {"SELECT * FROM mysql.db", "ERROR 1235"},
    };
    std::vector<std::string> statements;
    std::string expected;
    for (const auto& [sql, columns] : cases) {
        statements.push_back(sql);
        expected += columns + "\n";
    }
    EXPECT_EQ(column_names(port(), statements), expected);
}

// SHOW STATUS lists the counters it can read: no row without a value, no error line.
TEST_F(mysql_answers, show_status_lists_only_values_it_reads) {
    const auto result = mariadb(port(), "root", "rootpw", "SHOW STATUS");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\nadmin_commands\t0\n"), std::string::npos);
    EXPECT_EQ(result.out.find("\t\n"), std::string::npos) << result.out;
    EXPECT_EQ(_servers->gateway.log().find("impossible value"), std::string::npos);
}

}  // namespace
}  // namespace gateway_test
