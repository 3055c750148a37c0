/*
 * Runs the translator as a program of its own and judges it by exit status, standard output,
 * standard error and the files it leaves behind. Batch tests pass arguments and input through
 * run_program, while the last two tests type into a prompt through terminal_program and wait for
 * text before sending more. The fixture points the engine's base directory and the home directory
 * at one scratch directory, so every run of a test shares it and a single count at the end covers
 * them all. Pipelines are recognised in the output by their "db." and ".aggregate([" text.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "program_runner.h"
#include "stream_capture.h"

namespace tarnelsql::testing {
namespace {

const std::string schema_file = TEST_DATA_DIR "/../examples/schema.json";
// Ends in a colon and a blank, so a test appends the refused statement directly to get the whole
// expected line.
const std::string syntax_error =
    "ERROR 1064 (TLX13): You have an error in your SQL syntax: check the manual that corresponds to your "
    "TarnelSQL server version for the right syntax to use: ";

// Every run gets its own engine base directory and home, so leftovers are visible.
class translator_program : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so nothing left by one test is counted
    // in another.
    scratch_dir scratch;
    std::map<std::string, std::string> env() const {
        return {{"KORVEX_DATADIR", scratch.path().string()}, {"HOME", scratch.path().string()}};
    }
    // Engine data directories still present under the base directory.
    std::size_t engine_dirs_left() const {
        // A missing base directory counts as zero, so zero means either that everything was
        // removed or that no engine ever started. Tests that need to tell these apart check the
        // "tarnelsql" directory itself.
        const auto base = scratch.path() / "tarnelsql" / "tmp";
        if (!std::filesystem::exists(base)) return 0;
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(base), {}));
    }
};

TEST_F(translator_program, standard_input_translates_every_block_and_the_last_one_at_end_of_input) {
    // The separators differ on purpose: several empty lines, a line of blanks, and CRLF line ends
    // around a line of blank and tab. Extra blank lines give no empty statement, and the last
    // statement has no line end at all, so four blocks come out.
    const auto r = run_program({"--schema", schema_file, "--noninteractive"},
                               "SELEC 1\n\n\n\nSELEC 2\n   \n\nSELEC 3\r\n \t\r\nSELEC 4", env());
    EXPECT_EQ(r.status, 1);
    // A failed statement still ends its block with one line end on standard output, hence four for
    // four errors.
    EXPECT_EQ(r.out, "\n\n\n\n");
    // The error line quotes the statement on one line.
    EXPECT_EQ(r.err, syntax_error + "SELEC 1\n" + syntax_error + "SELEC 2\n" + syntax_error + "SELEC 3\n" +
                         syntax_error + "SELEC 4\n");
    EXPECT_EQ(engine_dirs_left(), 0u);
}

// The status is 0 only when every statement gave a pipeline; a failure does not stop the run.
TEST_F(translator_program, exit_status_says_whether_every_statement_translated) {
    struct status_case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        int pipelines;
        int error_lines;
    };
    const std::vector<status_case> cases = {
        {"statement_option_translated", {"-s", "SELECT id FROM sales"}, "", 0, 1, 0},
        {"positional_statement_fails", {"SELEC 1"}, "", 1, 0, 1},
        {"refused_construct_fails", {"SELECT 1 INTERSECT SELECT 2"}, "", 1, 0, 1},
        {"standard_input_all_translated", {"--noninteractive"}, "SELECT id FROM sales\n\nSELECT 1\n", 0, 2, 0},
        {"standard_input_one_fails_all_run",
         {"--noninteractive"},
         "SELEC 1\n\nSELECT id FROM sales\n\nSELECT 1",
         1,
         2,
         1},
        {"standard_input_empty", {"--noninteractive"}, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The schema option comes first for every case, then the case's own arguments follow it.
        std::vector<std::string> args = {"--schema", schema_file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run_program(args, c.input, env());
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        std::size_t pipelines = 0;
        // Searching again from one past the last match finds the next pipeline, so the loop ends
        // with one count per printed pipeline.
        for (auto at = r.out.find(".aggregate(["); at != std::string::npos; at = r.out.find(".aggregate([", at + 1)) {
            ++pipelines;
        }
        EXPECT_EQ(pipelines, static_cast<std::size_t>(c.pipelines)) << c.name << "\n" << r.out;
        // Each error takes exactly one line, so counting line ends counts the failed statements.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.error_lines) << c.name << "\n" << r.err;
    }
    EXPECT_EQ(engine_dirs_left(), 0u);
}

// SET of the session options and USE carry from one statement of standard input to the next
// and print nothing; the translator starts in the database test, and refuses every other SET.
TEST_F(translator_program, set_and_use_change_the_session_for_the_statements_after_them) {
    // The row counts make sales (100) larger than stores (10), which decides the join order. The
    // table orders exists only in shop, so its bare name resolves only after USE shop.
    const std::string schema = scratch.file("shop.json", R"({"columns": [
        {"raw_type": 18, "raw_column_name": "id", "table_name": "sales", "table_schema": "test"},
        {"raw_type": 16, "raw_column_name": "store_id", "table_name": "sales", "table_schema": "test"},
        {"raw_type": 16, "raw_column_name": "id", "table_name": "stores", "table_schema": "test"},
        {"raw_type": 18, "raw_column_name": "order_no", "table_name": "orders", "table_schema": "shop"}],
        "tables": [{"table_rows": 100, "table_name": "sales", "table_schema": "test"},
                   {"table_rows": 10, "table_name": "stores", "table_schema": "test"},
                   {"table_rows": 5, "table_name": "orders", "table_schema": "shop"}]})");
    // Names the smaller table first, so the collection read first shows which rule applied: sales
    // when the translator picks by size, stores when the written order is kept. The blank line at
    // its end lets cases append it or repeat it.
    const std::string join = "SELECT s.id FROM stores st JOIN sales s ON s.store_id = st.id\n\n";
    struct session_case {
        const char* name;
        std::string input;
        std::vector<std::string> read;  // the collection of each pipeline printed, in order
        std::string printed;            // a text the output holds
        std::string err;
    };
    // In the last case four statements are refused, each with its own error line, and the run goes
    // on. USE nosuch leaves the database at test, so the join still finds its tables, and with the
    // option at 0 it reads sales again. The status is 1 because of the refusals, although the join
    // itself translated.
    const std::vector<session_case> cases = {
        {"largest_table_first", join, {"sales"}, "", ""},
        {"written_order_kept", "SET @explicitTableOrder = 1\n\n" + join + join, {"stores", "stores"}, "", ""},
        {"option_names_ignore_case", "SET @EXPLICITtableorder = 1\n\n" + join, {"stores"}, "", ""},
        {"option_read_as_a_value",
         "SET @maxtimems = 5\n\nSELECT id FROM sales WHERE store_id < @maxTimeMS\n\n",
         {"sales"},
         "\"$lt\" : 5",
         ""},
        {"starting_database_is_test",
         "SELECT * FROM orders\n\n",
         {},
         "",
         "ERROR 1051 (TLX14): Unknown table 'orders'\n"},
        {"use_reads_its_tables",
         "USE shop\n\nSELECT * FROM orders\n\nSELECT id FROM test.sales\n\n",
         {"orders", "sales"},
         "",
         ""},
        {"refusals_change_nothing",
         "SET @x = 1\n\nSET autocommit = 0\n\nSET @groupFirst = 1, @@session.wait_timeout = 5\n\nUSE nosuch\n\n"
         "SET @explicitTableOrder = 0\n\n" +
             join,
         {"sales"},
         "",
         "ERROR 1235 (TLX15): SET of the user variable @x in the translator not supported yet in TarnelSQL\n"
         "ERROR 1235 (TLX15): SET of the system variable autocommit in the translator not supported yet in TarnelSQL\n"
         "ERROR 1235 (TLX15): SET of the system variable wait_timeout in the translator not supported yet in "
         "TarnelSQL\n"
         "ERROR 1049 (42000): Unknown database 'nosuch'\n"},
    };
    for (const auto& c : cases) {
        const auto r = run_program({"--schema", schema, "--noninteractive"}, c.input, env());
        EXPECT_EQ(r.err, c.err) << c.name;
        // Any expected error text means at least one refused statement, so the status follows from
        // it and needs no field of its own.
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.name;
        std::vector<std::string> read;
        for (auto at = r.out.find("db."); at != std::string::npos; at = r.out.find("db.", at + 1)) {
            const auto end = r.out.find(".aggregate([", at);
            // Cuts the name out between the two markers. For "db.sales.aggregate([" at position 0,
            // the end is 8, so 5 characters from position 3 give "sales".
            read.push_back(r.out.substr(at + 3, end - at - 3));
        }
        EXPECT_EQ(read, c.read) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.printed), std::string::npos) << c.name << "\n" << r.out;
        // Each statement's block ends with one line end; SET and USE print nothing before it.
        if (c.err.empty() && (c.input.rfind("SET", 0) == 0 || c.input.rfind("USE", 0) == 0)) {
            // An rfind limited to position 0 is a prefix test: the first line end belongs to the
            // silent SET or USE, and the pipeline must follow at once.
            EXPECT_EQ(r.out.rfind("\ndb.", 0), 0u) << c.name;
        }
    }
}

TEST_F(translator_program, statement_option_wins_over_standard_input) {
    // The statement is given once by option and once by position; either way "SELEC 2" from
    // standard input must not show up among the errors.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-s", "SELEC 1", "--noninteractive"},
                                                 std::vector<std::string>{"SELEC 1", "--noninteractive"}}) {
        const auto r = run_program(args, "SELEC 2\n\n", env());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, syntax_error + "SELEC 1\n");
        // Unlike a failing block of standard input, a failing statement from the command line
        // prints no line end.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(translator_program, start_up_failures_end_with_one_line) {
    struct failure {
        std::vector<std::string> args;
        std::string first_words;
    };
    // The cases cover bad arguments first, then schema files that are missing, of the wrong shape,
    // or nested 100000 arrays deep. Such depth can exhaust the stack of a recursive parser, so it
    // must end in the same plain message as the others.
    const std::vector<failure> failures = {
        {{"SELECT 1", "SELECT 2"}, "querylathe: "},
        {{"--no-such-option"}, "querylathe: "},
        {{"--schema"}, "querylathe: "},
        {{"--schema", (scratch.path() / "missing.json").string(), "SELECT 1"}, "querylathe: schema file"},
        {{"--schema", scratch.file("bad.json", "{\"columns\": 5}"), "SELECT 1"}, "querylathe: schema file"},
        {{"--schema",
          scratch.file("deep.json", "{\"columns\": " + std::string(100000, '[') + std::string(100000, ']') + "}"),
          "SELECT 1"},
         "querylathe: schema file"},
    };
    for (const auto& f : failures) {
        const auto r = run_program(f.args, "", env());
        EXPECT_NE(r.status, 0) << f.args[0];
        // By shell convention a death by signal is reported as 128 plus the signal number, so a
        // smaller status means the program ended by itself.
        EXPECT_LT(r.status, 128) << "no crash: " << f.args[0];
        EXPECT_EQ(r.err.rfind(f.first_words, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // This would also hold if an engine had started and cleaned up after itself; the directory
    // check below rules that out.
    EXPECT_EQ(engine_dirs_left(), 0u);
    // The schema file is read before the engine starts.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "tarnelsql"));
}

TEST_F(translator_program, help_starts_nothing) {
    // Help wins over the other arguments: the named schema is not needed and the statement is not
    // translated, yet the status is 1.
    const auto r = run_program({"--help", "--schema", "nowhere.json", "SELECT 1"}, "", env());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Allowed options"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "tarnelsql"));
}

TEST_F(translator_program, prompt_keeps_history_and_ends_on_ctrl_c) {
    terminal_program prompt({"--schema", schema_file}, env());
    ASSERT_TRUE(prompt.wait_for("Enter an SQL statement to translate it to a pipeline"));
    // ASSERT stops the test here, so nothing is typed into a program that has not shown its
    // prompt.
    ASSERT_TRUE(prompt.wait_for("querylathe> "));
    prompt.type("SELEC 1\r");
    ASSERT_TRUE(prompt.wait_for(syntax_error + "SELEC 1"));
    // A line that starts with a slash is neither translated nor kept in the history, which the
    // checks after the exit confirm.
    prompt.type("/SELEC 2\r");
    prompt.type("sel\t");
    ASSERT_TRUE(prompt.wait_for("ect ")) << prompt.screen();  // the editor adds what "sel" lacks
    // Byte 3 is what a terminal sends for Ctrl-C; at the prompt it is a normal way out, with
    // status 0.
    EXPECT_EQ(prompt.type_until_exit("\x03"), 0);
    EXPECT_EQ(prompt.screen().find("Check failed"), std::string::npos);
    EXPECT_EQ(prompt.screen().find(syntax_error + "/SELEC"), std::string::npos);
    const std::string history = read_file(scratch.path() / ".querylathe_history");
    EXPECT_NE(history.find("SELEC"), std::string::npos);
    // "/SELEC" contains "SELEC", so only both checks together show that the first statement was
    // saved and the second was not.
    EXPECT_EQ(history.find("/SELEC"), std::string::npos);
    EXPECT_EQ(engine_dirs_left(), 0u);
}

TEST_F(translator_program, prompt_ends_on_end_of_input_and_sigterm_removes_engine_files) {
    {
        terminal_program prompt({}, env());
        ASSERT_TRUE(prompt.wait_for("querylathe> "));
        // Byte 4 is Ctrl-D, end of input on an empty line.
        EXPECT_EQ(prompt.type_until_exit("\x04"), 0) << prompt.screen();
    }
    {
        terminal_program prompt({}, env());
        ASSERT_TRUE(prompt.wait_for("querylathe> "));
        // Exactly one directory shows that the first prompt removed its own and that this one has
        // an engine running, which gives the final zero its meaning.
        EXPECT_EQ(engine_dirs_left(), 1u);
        prompt.signal(SIGTERM);
        // SIGTERM is 15 on Linux, so the status is 143, as a shell would report it.
        EXPECT_EQ(prompt.wait(), 128 + SIGTERM);
    }
    EXPECT_EQ(engine_dirs_left(), 0u);
}

}  // namespace
}  // namespace tarnelsql::testing
