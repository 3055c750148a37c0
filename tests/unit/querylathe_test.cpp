/*
 * Checks the command line of the program inside the test process, without starting a child. Lists
 * of words are turned into an argv; parse then shows the values read from it, and run_with shows
 * what a user would see, with both output streams caught as text.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "log.h"
#include "querylathe.h"

namespace tarnelsql {
namespace {

namespace po = boost::program_options;

// The result points into `words`, which must outlive it. The program name comes first, as in a
// real argv, and no null pointer ends the list, so callers pass its size.
std::vector<const char*> argv_of(const std::vector<std::string>& words) {
    std::vector<const char*> argv{"querylathe"};
    for (const auto& w : words) argv.push_back(w.c_str());
    return argv;
}

command_line parse(const std::vector<std::string>& words) {
    auto argv = argv_of(words);
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

struct run_result {
    int status;
    std::string out;
    std::string err;
};

run_result run_with(const std::vector<std::string>& words) {
    auto argv = argv_of(words);
    std::ostringstream out, err;
    int status = run(static_cast<int>(argv.size()), argv.data(), out, err);
    // Done after each run, so the next test starts with the same console logging whatever options
    // this run had.
    log::init_console(false);
    return {status, out.str(), err.str()};
}

TEST(translator, defaults) {
    command_line line = parse({});
    EXPECT_FALSE(line.help);
    EXPECT_FALSE(line.debug);
    EXPECT_FALSE(line.noninteractive);
    EXPECT_FALSE(line.has_sql);
    EXPECT_EQ(line.schema, "");
    // Parsing leaves the placeholder as it is; the help test below expects it to be replaced in
    // the printed text.
    EXPECT_EQ(line.lc_messages_dir, "${KORVEX_BASEDIR}/share/tarnelsql/english");
}

TEST(translator, options) {
    command_line line = parse({"-v", "--schema", "s.json", "--noninteractive", "--lc-messages-dir", "/m"});
    EXPECT_TRUE(line.debug);
    EXPECT_TRUE(line.noninteractive);
    EXPECT_EQ(line.schema, "s.json");
    EXPECT_EQ(line.lc_messages_dir, "/m");
}

TEST(translator, positional_statement_is_the_sql_option) {
    for (const auto& words : {std::vector<std::string>{"select 1"}, {"-s", "select 1"}, {"--sql=select 1"}}) {
        command_line line = parse(words);
        EXPECT_TRUE(line.has_sql);
        EXPECT_EQ(line.sql, "select 1");
    }
    // An empty statement still counts as given, which `sql` alone could not tell from none.
    EXPECT_TRUE(parse({"--sql", ""}).has_sql);
}

TEST(translator, help_prints_the_options_and_ends_with_status_1) {
    // The second list shows that help wins even when a schema and a statement are given.
    for (const auto& words : {std::vector<std::string>{"--help"}, {"-h", "--schema", "x", "select 1"}}) {
        run_result r = run_with(words);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
        std::ostringstream expected;
        expected << translator_options() << "\n";
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        EXPECT_EQ(r.out.rfind(expected.str(), 0), 0u) << r.out;
        EXPECT_EQ(r.out.rfind("Allowed options:\n  -h [ --help ]", 0), 0u) << r.out;
        // The default as it will be used, and what the exit status means.
        EXPECT_EQ(r.out.find("${KORVEX_BASEDIR}"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("/share/tarnelsql/english)"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Exit status: 0 when every statement gave a pipeline, 1 when"), std::string::npos);
    }
}

TEST(translator, command_line_errors_are_one_line) {
    // Positional words feed the --sql option, so a second one is reported as a repeated --sql,
    // though the user never typed that name.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "querylathe: unrecognised option '--bogus'\n"},
        {{"--schema"}, "querylathe: the required argument for option '--schema' is missing\n"},
        {{"a", "b"}, "querylathe: option '--sql' cannot be specified more than once\n"},
        {{"-s", "a", "b"}, "querylathe: option '--sql' cannot be specified more than once\n"},
    };
    for (const auto& [words, message] : cases) {
        run_result r = run_with(words);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, message);
    }
}

}  // namespace
}  // namespace tarnelsql
