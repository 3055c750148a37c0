/*
 * Checks how mock_schema loads a catalogue from a JSON file or stream, and what it reports when it
 * cannot. The fixture gives each test its own directory; small helpers assemble file texts from
 * JSON fragments, write stores them, and the constructor of mock_schema does the loading, so a bad
 * file shows up as a file_error at construction. Error texts are checked for the file name, the
 * problem and the rule that a message is one line. Other tests query a loaded schema to see how
 * its rows were merged and defaulted.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "exception.h"
#include "schema/mock_schema.h"

namespace {

namespace fs = std::filesystem;
using bsoncxx::type;
using tarnelsql::schema::file_error;
using tarnelsql::schema::mock_schema;

// Schema files written to a private temporary directory.
class schema_file : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six X at the end and writes the name it chose over them, so the text
        // must be modifiable and is the directory's real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "schema_file_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string write(const std::string& name, const std::string& contents) const {
        const std::string path = (_dir / name).string();
        // The temporary stream is closed at the end of this statement, so the contents are written
        // out before a test opens the path. An existing file of that name is replaced, which the
        // malformed cases rely on.
        std::ofstream(path) << contents;
        return path;
    }

    fs::path _dir;
};

// The arguments are JSON fragments pasted in as they are, so a text must bring its own quotes.
// That lets a case put 16.5, true or [16] where a type code belongs.
std::string column_row(const std::string& raw_type, const std::string& name, const std::string& table = "\"t\"") {
    return R"({"raw_type": )" + raw_type + R"(, "raw_column_name": )" + name + R"(, "table_name": )" + table +
           R"(, "table_schema": "test"})";
}

std::string table_row(const std::string& rows, const std::string& table = "\"t\"") {
    return R"({"table_rows": )" + rows + R"(, "table_name": )" + table + R"(, "table_schema": "test"})";
}

// Several rows must already be joined with commas by the caller; an empty argument gives an empty
// array.
std::string file_of(const std::string& columns, const std::string& tables) {
    return R"({"columns": [)" + columns + R"(], "tables": [)" + tables + "]}";
}

struct malformed_case {
    const char* title;
    std::string contents;
    // Searched for inside the message, so it may leave out the file name and the parser's own
    // wording.
    const char* problem;
};

// Rows are counted from 1 in messages. 274 is refused rather than cut to a byte, where it would
// turn into 18, the code of a 64-bit integer; 99999999999999999999 does not fit 64 bits and counts
// as no integer. The twenty open braces are not valid JSON either, yet the depth is what gets
// reported, so it is checked before parsing.
TEST_F(schema_file, malformed_files_fail_with_a_message_naming_the_file_and_the_problem) {
    const std::string good_column = column_row("16", "\"id\"");
    const std::string good_table = table_row("10");
    const std::vector<malformed_case> cases = {
        {"empty", "", "not valid JSON: line "},
        {"truncated", "{\"columns\": [", "not valid JSON: line 1: "},
        {"garbage on line 3", "{\"columns\": [],\n\"tables\": []\n}}", "not valid JSON: line 3: "},
        {"top level array", "[]", "the top level lacks \"columns\""},
        {"no columns", "{\"tables\": []}", "the top level lacks \"columns\""},
        {"no tables", "{\"columns\": [" + good_column + "]}", "the top level lacks \"tables\""},
        {"columns a number", "{\"columns\": 5, \"tables\": []}", "\"columns\" is not an array"},
        {"tables a text", "{\"columns\": [], \"tables\": \"t\"}", "\"tables\" is not an array"},
        {"row without raw_type",
         file_of(good_column + R"(, {"raw_column_name": "a", "table_name": "t", "table_schema": "test"})", ""),
         "row 2 of \"columns\" lacks \"raw_type\""},
        {"row without table_schema", file_of(R"({"raw_type": 2, "raw_column_name": "a", "table_name": "t"})", ""),
         "row 1 of \"columns\" lacks \"table_schema\""},
        {"column row a number", file_of("7", ""), "row 1 of \"columns\" lacks \"raw_type\""},
        {"fraction", file_of(column_row("16.5", "\"a\""), ""),
         "\"raw_type\" in row 1 of \"columns\" is not an integer: \"16.5\""},
        {"boolean", file_of(column_row("true", "\"a\""), ""),
         "\"raw_type\" in row 1 of \"columns\" is not an integer: \"true\""},
        {"letters", file_of(column_row("\"16x\"", "\"a\""), ""), "is not an integer: \"16x\""},
        {"line end", file_of(column_row("\"1\\n6\"", "\"a\""), ""), "is not an integer: \"1\\x0a6\""},
        {"array", file_of(column_row("[16]", "\"a\""), ""), "is not an integer: an object or array"},
        {"above a byte", file_of(column_row("274", "\"a\""), ""), "is not a BSON type code (0 to 255): 274"},
        {"negative type", file_of(column_row("-1", "\"a\""), ""), "is not a BSON type code (0 to 255): -1"},
        {"name an object", file_of(column_row("2", R"({"x": 1})"), ""),
         "\"raw_column_name\" in row 1 of \"columns\" is not a text: an object or array"},
        {"rows without table_rows", file_of(good_column, R"({"table_name": "t", "table_schema": "test"})"),
         "row 1 of \"tables\" lacks \"table_rows\""},
        {"rows without table_name", file_of(good_column, good_table + R"(, {"table_rows": 1, "table_schema": "test"})"),
         "row 2 of \"tables\" lacks \"table_name\""},
        {"rows a fraction", file_of(good_column, table_row("1.5")),
         "\"table_rows\" in row 1 of \"tables\" is not an integer: \"1.5\""},
        {"rows beyond 64 bits", file_of(good_column, table_row("99999999999999999999")),
         "is not an integer: \"99999999999999999999\""},
        {"rows negative", file_of(good_column, table_row("-5")),
         "\"table_rows\" in row 1 of \"tables\" is negative: -5"},
        {"table name an array", file_of(good_column, table_row("5", "[\"t\"]")),
         "\"table_name\" in row 1 of \"tables\" is not a text: an object or array"},
        // Empty arrays, objects and texts are told apart.
        {"columns an empty text", "{\"columns\": \"\", \"tables\": []}", "\"columns\" is not an array"},
        {"tables an empty text", "{\"columns\": [], \"tables\" : \"\"}", "\"tables\" is not an array"},
        {"name an empty object", file_of(column_row("2", "{}"), ""),
         "\"raw_column_name\" in row 1 of \"columns\" is not a text: an object or array"},
        {"name an empty array", file_of(column_row("2", "[ ]"), ""),
         "\"raw_column_name\" in row 1 of \"columns\" is not a text: an object or array"},
        {"schema an empty array", file_of(good_column, R"({"table_rows": 1, "table_name": "t", "table_schema": []})"),
         "\"table_schema\" in row 1 of \"tables\" is not a text: an object or array"},
        {"type an empty array", file_of(column_row("[]", "\"a\""), ""),
         "\"raw_type\" in row 1 of \"columns\" is not an integer: an object or array"},
        {"type an empty text", file_of(column_row("\"\"", "\"a\""), ""),
         "\"raw_type\" in row 1 of \"columns\" is not an integer: \"\""},
        // Refused before the recursive reader sees it.
        {"deeply nested", "{\"columns\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"tables\": []}",
         "nested more than 16 levels deep"},
        {"deeply nested objects", std::string(20, '{'), "nested more than 16 levels deep"},
    };
    for (const auto& c : cases) {
        // Adds the case's title to each failure in this round, including those whose own text
        // shows only the message.
        SCOPED_TRACE(c.title);
        const std::string path = write("bad.json", c.contents);
        try {
            mock_schema schema(path);
            ADD_FAILURE() << "loaded";
        } catch (const file_error& e) {
            const std::string message = e.what();
            // rfind from position 0 can match only at the start, so this checks the prefix.
            EXPECT_EQ(message.rfind("schema file \"" + path + "\": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
            // Must hold even where the faulty value contains a line end, which the message shows
            // as \x0a.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

// Here the whole message is compared, including the operating system's own wording. The bound of
// 67108864 bytes is 64 * 1024 * 1024.
TEST_F(schema_file, unreadable_files_fail_with_the_reason) {
    const std::vector<std::pair<std::string, const char*>> cases = {
        {(_dir / "missing.json").string(), "cannot be read: No such file or directory"},
        {_dir.string(), "cannot be read: Is a directory"},
        // A device that never ends is read up to a bound, not for ever.
        {"/dev/zero", "cannot be read: larger than 67108864 bytes"},
    };
    for (const auto& [path, problem] : cases) {
        try {
            mock_schema schema(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const file_error& e) {
            EXPECT_EQ(std::string(e.what()), "schema file \"" + path + "\": " + problem);
        }
    }
}

TEST_F(schema_file, loads_rows_in_document_order) {
    // "later" has two rows for id, "no_rows" has no table row and "only_rows" has no columns, so
    // one file serves all the checks below.
    const std::string path =
        write("good.json",
              file_of(column_row("\" 16 \"", "\"id\"") + ", " + column_row("2", "\"id\"", "\"later\"") + ", " +
                          column_row("1", "\"id\"", "\"later\"") + ", " + column_row("2", "\"tags[]\"", "\"no_rows\""),
                      table_row("5000000000") + ", " + table_row("4000000000", "\"only_rows\"")));
    const mock_schema schema(path);
    // A type written as a text holding digits counts; the later of two rows for one column wins.
    EXPECT_EQ(schema.get_type("test", "t", "id"), type::k_int32);
    EXPECT_EQ(schema.get_type("test", "later", "id"), type::k_double);
    // A table row without column rows makes an empty table; row counts need 64 bits.
    EXPECT_TRUE(schema.columns({"test", "only_rows", ""}).empty());
    // True because the first table has fewer rows, 4000000000 against 5000000000. In 32 unsigned
    // bits the latter would shrink to 705032704 and the order would turn round.
    EXPECT_TRUE(schema.compare("test", "only_rows", "test", "t"));
    EXPECT_FALSE(schema.compare("test", "t", "test", "only_rows"));
    // A column row without a table row leaves the count at 0.
    EXPECT_TRUE(schema.compare("test", "no_rows", "test", "only_rows"));
    // The file calls this column "tags[]"; the brackets mark an array and are not part of the name
    // it is found under.
    EXPECT_TRUE(schema.columns({"test", "no_rows", ""}).at("tags").array);
}

TEST_F(schema_file, empty_texts_and_brackets_inside_texts_are_texts) {
    // 100 brackets exceed the limit of 16 levels, so the file loads only if the depth check skips
    // over texts. They are no array mark either: the name stays as it is.
    const std::string brackets(100, '[');
    const mock_schema schema(write(
        "texts.json", file_of(column_row("2", "\"" + brackets + "\"") + ", " + column_row("16", "\"e\"", "\"\""), "")));
    EXPECT_EQ(schema.get_type("test", "t", brackets), type::k_utf8);
    EXPECT_EQ(schema.get_actual_field_name("test", "t", brackets), brackets);
    EXPECT_EQ(schema.get_type("test", "", "e"), type::k_int32);
}

TEST_F(schema_file, the_file_name_in_an_error_is_one_line) {
    // The contents are valid JSON, so loading gets as far as the missing key; the line end in the
    // name must then appear as the four characters \x0a.
    const std::string path = write("bad\nname.json", "{}");
    try {
        mock_schema schema(path);
        FAIL() << "loaded";
    } catch (const file_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "schema file \"" + (_dir / "bad\\x0aname.json").string() + "\": the top level lacks \"columns\"");
    }
}

TEST_F(schema_file, objects_in_place_of_arrays_are_walked_member_by_member) {
    // The member names "a" and "b" have no effect; their values are read as rows, just as array
    // elements would be.
    std::istringstream json(R"({"columns": {"a": )" + column_row("18", "\"id\"") + R"(}, "tables": {"b": )" +
                            table_row("3") + "}}");
    const mock_schema schema(json);
    EXPECT_EQ(schema.get_type("test", "t", "id"), type::k_int64);
}

TEST_F(schema_file, empty_name_or_empty_arrays_give_an_empty_catalogue) {
    // An empty path loads no file and raises nothing. The braces are needed: with parentheses this
    // line would declare a function.
    const mock_schema unnamed{std::string()};
    EXPECT_THROW(unnamed.ensure_collection("test", "sales"), tarnelsql::unknown_table);
    // Asking for a type does not require the table to exist; utf8 is the answer when nothing is
    // known.
    EXPECT_EQ(unnamed.get_type("test", "sales", "id"), type::k_utf8);

    const mock_schema empty(write("empty.json", file_of("", "")));
    EXPECT_THROW(empty.ensure_collection("test", "t"), tarnelsql::unknown_table);
}

// With a stream there is no path to name, so the prefix is just "schema: ". No directory is
// needed, hence no fixture.
TEST(schema_text, errors_without_a_file_name_the_schema) {
    std::istringstream json("{\"columns\": []}");
    try {
        mock_schema schema(json);
        FAIL() << "loaded";
    } catch (const file_error& e) {
        EXPECT_STREQ(e.what(), "schema: the top level lacks \"tables\"");
    }
}

}  // namespace
