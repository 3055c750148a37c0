// Reads of the information schema as MySQL clients and tools make them (mariadb-dump among
// them), and `*` over a table with document and array columns.
#include <gtest/gtest.h>

#include "fixture.h"

namespace gateway_test {
namespace {

// Database test: t1 (_id, a) and t2 (_id, doc, n, tags), where doc is a document and tags an
// array; the information-schema documents as the backend keeps them.
std::string information_schema_fixture() {
    // Builds one document of the columns collection. It carries the backend's own lower-case
    // fields next to MySQL's upper-case ones, and type fills both COLUMN_TYPE and DATA_TYPE. The
    // arguments are pasted in without escaping, so they must not contain quotes or backslashes.
    const auto column = [](const char* table, const char* name, int raw_type, int position, const char* type,
                           const char* nullable, const char* key) {
        // The first literal is made a std::string because two character pointers cannot be added.
        return std::string(R"js({"table_schema": "test", "table_name": ")js") + table +
               R"js(", "raw_column_name": ")js" + name + R"js(", "raw_type": )js" + std::to_string(raw_type) +
               R"js(, "TABLE_SCHEMA": "test", "TABLE_NAME": ")js" + table + R"js(", "COLUMN_NAME": ")js" + name +
               R"js(", "ORDINAL_POSITION": )js" + std::to_string(position) + R"js(, "COLUMN_TYPE": ")js" + type +
               R"js(", "DATA_TYPE": ")js" + type + R"js(", "IS_NULLABLE": ")js" + nullable +
               R"js(", "COLUMN_KEY": ")js" + key + R"js(", "COLUMN_DEFAULT": null, "EXTRA": ""})js";
    };
    // Positions start at 1 in each table and fix the column order the tests expect. The raw types
    // 3 and 4 mark doc and tags, the two columns that `SELECT * FROM t2` leaves out.
    const std::string columns =
        "[" + column("t1", "_id", 16, 1, "int", "NO", "PRI") + "," + column("t1", "a", 16, 2, "int", "YES", "") + "," +
        column("t2", "_id", 16, 1, "int", "NO", "PRI") + "," + column("t2", "doc", 3, 2, "json", "YES", "") + "," +
        column("t2", "n", 16, 3, "int", "YES", "") + "," + column("t2", "tags", 4, 4, "json", "YES", "") + "]";
    // The row counts in the tables collection are written by hand: 2 for t1 and 1 for t2, matching
    // the documents above them, and the expected outputs print them. TABLE_TYPE stands only in
    // table_names, while ENGINE and TABLE_ROWS stand only in tables, so a read that selects all
    // three needs both collections. The schemata document has just SCHEMA_NAME, hence the NULLs in
    // the other columns of that read.
    return R"js({"databases": {"test": {
          "t1": [{"_id": 1, "a": 1}, {"_id": 2, "a": 2}],
          "t2": [{"_id": 1, "doc": {"x": 1}, "n": 5, "tags": ["a"]}],
          "system.information_schema.schemata": [{"SCHEMA_NAME": "test"}],
          "system.information_schema.table_names": [
            {"TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "TABLE_TYPE": "BASE TABLE"},
            {"TABLE_SCHEMA": "test", "TABLE_NAME": "t2", "TABLE_TYPE": "BASE TABLE"}],
          "system.information_schema.columns": )js" +
           columns + R"js(,
          "system.information_schema.tables": [
            {"table_schema": "test", "table_name": "t1", "table_rows": 2,
             "TABLE_SCHEMA": "test", "TABLE_NAME": "t1", "ENGINE": "TarnelW", "TABLE_ROWS": 2},
            {"table_schema": "test", "table_name": "t2", "table_rows": 1,
             "TABLE_SCHEMA": "test", "TABLE_NAME": "t2", "ENGINE": "TarnelW", "TABLE_ROWS": 1}]}},
      "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0", "debug": false}})js";
}

class information_schema : public ::testing::Test {
protected:
    // The servers start once for the whole suite, which works because the tests only read; a test
    // that wrote would change what later ones see.
    static void SetUpTestSuite() { _servers = new servers(information_schema_fixture()); }
    static void TearDownTestSuite() { stop_suite_servers(_servers); }
    // Dereferences _servers, so it may be called only between suite set-up and tear-down.
    static int port() { return _servers->gateway.port(); }
    static servers* _servers;
};

servers* information_schema::_servers = nullptr;

std::string error_line(const std::string& err) {
    // Searches from the end, so whatever the client printed before its last error is cut off. Text
    // without an error comes back whole, which lets a failed comparison show it.
    const auto start = err.rfind("ERROR ");
    return start == std::string::npos ? err : err.substr(start);
}

struct read_case {
    const char* sql;
    // The text also selects the check: if it starts with "ERROR " the command must fail.
    const char* out;  // the rows in batch mode, or the error line
};

TEST_F(information_schema, reads_answer_mysqls_columns_in_any_letter_case) {
    // In batch mode a row of headings comes first and tabs separate the values, so an empty extra
    // shows as two tabs in a row: "_id", nothing, "int". A named column is headed as the statement
    // spells it, for example Table_Rows, while `*` uses the catalogue's upper-case names. Columns
    // with no stored value print NULL. The error for `tags AS t` names the alias t, not tags.
    const read_case cases[] = {
        // mariadb-dump's own reads.
        {"select column_name, extra, data_type from information_schema.columns where table_schema=database() and "
         "table_name='t1' order by ordinal_position",
         "column_name\textra\tdata_type\n_id\t\tint\na\t\tint\n"},
        {"SELECT engine, table_type, Table_Rows FROM INFORMATION_SCHEMA.TABLES WHERE table_schema = DATABASE() AND "
         "table_name = 't1'",
         "engine\ttable_type\tTable_Rows\nTarnelW\tBASE TABLE\t2\n"},
        {"SELECT table_name FROM information_schema.tables WHERE table_type = 'BASE TABLE' ORDER BY 1",
         "table_name\nt1\nt2\n"},
        {"SELECT * FROM information_schema.schemata",
         "CATALOG_NAME\tSCHEMA_NAME\tDEFAULT_CHARACTER_SET_NAME\tDEFAULT_COLLATION_NAME\tSQL_PATH\tSCHEMA_COMMENT\n"
         "NULL\ttest\tNULL\tNULL\tNULL\tNULL\n"},
        {"SELECT * FROM information_schema.tables WHERE TABLE_NAME = 't2'",
         "TABLE_CATALOG\tTABLE_SCHEMA\tTABLE_NAME\tTABLE_TYPE\tENGINE\tVERSION\tROW_FORMAT\tTABLE_ROWS\t"
         "AVG_ROW_LENGTH\tDATA_LENGTH\tMAX_DATA_LENGTH\tINDEX_LENGTH\tDATA_FREE\tAUTO_INCREMENT\tCREATE_TIME\t"
         "UPDATE_TIME\tCHECK_TIME\tTABLE_COLLATION\tCHECKSUM\tCREATE_OPTIONS\tTABLE_COMMENT\tMAX_INDEX_LENGTH\t"
         "TEMPORARY\n"
         "NULL\ttest\tt2\tBASE TABLE\tTarnelW\tNULL\tNULL\t1\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\t"
         "NULL\tNULL\tNULL\tNULL\tNULL\n"},
        // `*` answers what the named columns answer, in every form of it.
        {"SELECT t.*, table_type AS named FROM information_schema.tables t WHERE table_name = 't1'",
         "TABLE_CATALOG\tTABLE_SCHEMA\tTABLE_NAME\tTABLE_TYPE\tENGINE\tVERSION\tROW_FORMAT\tTABLE_ROWS\t"
         "AVG_ROW_LENGTH\tDATA_LENGTH\tMAX_DATA_LENGTH\tINDEX_LENGTH\tDATA_FREE\tAUTO_INCREMENT\tCREATE_TIME\t"
         "UPDATE_TIME\tCHECK_TIME\tTABLE_COLLATION\tCHECKSUM\tCREATE_OPTIONS\tTABLE_COMMENT\tMAX_INDEX_LENGTH\t"
         "TEMPORARY\tnamed\n"
         "NULL\ttest\tt1\tBASE TABLE\tTarnelW\tNULL\tNULL\t2\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\t"
         "NULL\tNULL\tNULL\tNULL\tNULL\tBASE TABLE\n"},
        {"SELECT DISTINCT * FROM information_schema.tables WHERE table_name = 't1'",
         "TABLE_CATALOG\tTABLE_SCHEMA\tTABLE_NAME\tTABLE_TYPE\tENGINE\tVERSION\tROW_FORMAT\tTABLE_ROWS\t"
         "AVG_ROW_LENGTH\tDATA_LENGTH\tMAX_DATA_LENGTH\tINDEX_LENGTH\tDATA_FREE\tAUTO_INCREMENT\tCREATE_TIME\t"
         "UPDATE_TIME\tCHECK_TIME\tTABLE_COLLATION\tCHECKSUM\tCREATE_OPTIONS\tTABLE_COMMENT\tMAX_INDEX_LENGTH\t"
         "TEMPORARY\n"
         "NULL\ttest\tt1\tBASE TABLE\tTarnelW\tNULL\tNULL\t2\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\t"
         "NULL\tNULL\tNULL\tNULL\tNULL\n"},
        // The backend's own fields stay readable by their names.
        {"SELECT raw_column_name, raw_type FROM information_schema.columns WHERE table_name = 't2' AND raw_type IN (3, 4)",
         "raw_column_name\traw_type\ndoc\t3\ntags\t4\n"},
        // `*` lists the catalogue's columns in its order, without documents and arrays.
        {"SELECT * FROM t2", "_id\tn\n1\t5\n"},
        {"SELECT n, t2.* FROM t2", "n\t_id\tn\n5\t1\t5\n"},
        {"SELECT doc FROM t2", "ERROR 1367 (TLX21) at line 1: Column type document of column 'doc' not supported\n"},
        {"SELECT n, tags AS t FROM t2",
         "ERROR 1367 (TLX21) at line 1: Column type array of column 't' not supported\n"},
    };
    for (const auto& c : cases) {
        // The -D option selects the default database, which is what DATABASE() in the first two
        // statements has to return.
        const auto result = mariadb(port(), "root", "rootpw", c.sql, {"-D", "test"});
        const bool error = std::string(c.out).rfind("ERROR ", 0) == 0;
        // The client exits with 1 when the statement fails and 0 otherwise; its error output is
        // attached for the case where that does not hold.
        EXPECT_EQ(result.status, error ? 1 : 0) << c.sql << ": " << result.err;
        // A failing case is compared with the error output and the others with standard output,
        // both including the final newline.
        EXPECT_EQ(error ? error_line(result.err) : result.out, c.out) << c.sql;
    }
}

// SHOW CREATE TABLE says what DESCRIBE says: the catalogue's order, _id the key.
TEST_F(information_schema, show_create_table_agrees_with_describe) {
    const auto described = mariadb(port(), "root", "rootpw", "DESCRIBE t2", {"-D", "test"});
    ASSERT_EQ(described.status, 0) << described.err;
    // The empty Extra value leaves a tab before each line end. The json shown here for doc and
    // tags becomes UNKNOWN in the SHOW CREATE TABLE text below, whereas names, order, nullability
    // and key agree.
    EXPECT_EQ(described.out,
              "Field\tType\tNull\tKey\tDefault\tExtra\n_id\tint\tNO\tPRI\tNULL\t\ndoc\tjson\tYES\t\tNULL\t\n"
              "n\tint\tYES\t\tNULL\t\ntags\tjson\tYES\t\tNULL\t\n");
    const auto created = mariadb(port(), "root", "rootpw", "SHOW CREATE TABLE t2", {"-D", "test"});
    ASSERT_EQ(created.status, 0) << created.err;
    // Batch mode prints a newline inside a value as a backslash and an n, so the literal has a
    // doubled backslash within the statement and a real newline only at the end of a row.
    EXPECT_EQ(created.out,
              "Table\tCreate Table\nt2\tCREATE TABLE `t2` (\\n  `_id` int NOT NULL,\\n  `doc` UNKNOWN DEFAULT NULL,\\n"
              "  `n` int DEFAULT NULL,\\n  `tags` UNKNOWN DEFAULT NULL,\\n  PRIMARY KEY (`_id`)\\n) ENGINE=TarnelW "
              "DEFAULT CHARSET=utf8\n");
}

TEST_F(information_schema, mariadb_dump_writes_the_table_definitions) {
    // --no-defaults has to come first and keeps option files on the machine from changing the
    // result. A numeric host makes the client use TCP with the given port instead of a local
    // socket. --no-data limits the dump to definitions, and --skip-lock-tables keeps it from
    // sending LOCK TABLES.
    const auto result = run_command({"mariadb-dump", "--no-defaults", "-h", "127.0.0.1", "-P", std::to_string(port()),
                                     "-u", "root", "-prootpw", "--no-data", "--skip-lock-tables", "test"},
                                    "", 60);
    EXPECT_EQ(result.status, 0) << result.err;
    // The dump writes real newlines, unlike batch mode above. The match ends at the primary key,
    // so the engine and charset that follow are not compared.
    EXPECT_NE(
        result.out.find("CREATE TABLE `t1` (\n  `_id` int NOT NULL,\n  `a` int DEFAULT NULL,\n  PRIMARY KEY (`_id`)"),
        std::string::npos)
        << result.out;
    // For t2 only the start of the definition is looked for, which shows that the dump got past t1
    // and went on to the table with document and array columns.
    EXPECT_NE(result.out.find("CREATE TABLE `t2` ("), std::string::npos) << result.out;
}

}  // namespace
}  // namespace gateway_test
