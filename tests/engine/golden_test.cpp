// Golden cases as data: tests/golden/<area>/NN-name.sql holds one statement; NN-name.out the
// exact printed form (standard output) or NN-name.err the exact error line (standard error).
// An area's own schema.json replaces tests/golden/schema.json. Lines of the .sql file that
// begin with "-- session:" set session options first, e.g. "-- session: tarnelwOptimizer=0";
// other lines that begin with "-- " say why the case exists and are not part of the statement.
//
// QUERYLATHE_GOLDEN_UPDATE=1 rewrites the expected files from what the translator prints,
// for a person to review with git diff before committing.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "../common/test_session.h"
#include "querylathe.h"
#include "session.h"

namespace fs = boost::filesystem;

namespace {

const fs::path golden_root = fs::path(TEST_DATA_DIR) / "golden";

struct golden_case {
    std::string area;
    fs::path sql;  // the .sql file; .out and .err sit beside it
};

void PrintTo(const golden_case& c, std::ostream* os) { *os << c.sql.string(); }

std::string read_file(const fs::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<golden_case> find_cases() {
    std::vector<golden_case> cases;
    if (!fs::is_directory(golden_root)) return cases;
    for (const auto& area : fs::directory_iterator(golden_root)) {
        if (!fs::is_directory(area.path())) continue;
        for (const auto& file : fs::directory_iterator(area.path())) {
            if (file.path().extension() == ".sql") cases.push_back({area.path().filename().string(), file.path()});
        }
    }
    std::sort(cases.begin(), cases.end(), [](const golden_case& a, const golden_case& b) { return a.sql < b.sql; });
    return cases;
}

std::string case_name(const testing::TestParamInfo<golden_case>& info) {
    std::string name = info.param.area + "_" + info.param.sql.stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// `diff -u` of the two texts, through temporary files.
std::string unified_diff(const std::string& expected, const std::string& actual) {
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("golden-%%%%-%%%%");
    fs::create_directories(dir);
    write_file(dir / "expected", expected);
    write_file(dir / "actual", actual);
    const std::string command = "cd '" + dir.string() + "' && diff -u expected actual";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    fs::remove_all(dir);
    return output;
}

struct statement_file {
    std::string sql;
    std::vector<std::pair<std::string, int>> options;
};

statement_file read_statement(const fs::path& path) {
    static const std::string directive = "-- session:";
    statement_file result;
    std::istringstream lines(read_file(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, directive.size(), directive) == 0) {
            std::istringstream settings(line.substr(directive.size()));
            std::string setting;
            while (settings >> setting) {
                const auto eq = setting.find('=');
                result.options.emplace_back(setting.substr(0, eq), std::stoi(setting.substr(eq + 1)));
            }
            continue;
        }
        if (line.compare(0, 3, "-- ") == 0 || line == "--") continue;
        if (!result.sql.empty()) result.sql += "\n";
        result.sql += line;
    }
    return result;
}

void apply(tarnelsql::session& s, const std::string& name, int value) {
    if (name == "tarnelwOptimizer") {
        s.tarnelw_optimizer = value;
    } else if (name == "explicitTableOrder") {
        s.explicit_order = value;
    } else if (name == "groupFirst") {
        s.group_first = value;
    } else {
        FAIL() << "unknown session option " << name;
    }
}

class golden : public testing::TestWithParam<golden_case> {};

TEST_P(golden, prints_what_is_expected) {
    const golden_case& c = GetParam();
    fs::path schema_file = c.sql.parent_path() / "schema.json";
    if (!fs::exists(schema_file)) schema_file = golden_root / "schema.json";
    const statement_file statement = read_statement(c.sql);

    tarnelsql::test_session s(schema_file.string());
    for (const auto& [name, value] : statement.options) apply(s, name, value);

    std::ostringstream out, err;
    tarnelsql::querylathe(s, statement.sql, out, err);

    fs::path out_file = c.sql, err_file = c.sql;
    out_file.replace_extension(".out");
    err_file.replace_extension(".err");
    const bool is_error = !err.str().empty();
    const fs::path expected_file = is_error ? err_file : out_file;
    const std::string actual = is_error ? err.str() : out.str();

    if (std::getenv("QUERYLATHE_GOLDEN_UPDATE")) {
        fs::remove(is_error ? out_file : err_file);
        write_file(expected_file, actual);
        return;
    }
    if (!fs::exists(expected_file)) {
        FAIL() << c.sql.filename().string() << " printed on " << (is_error ? "standard error" : "standard output")
               << ", but there is no " << expected_file.filename().string() << ":\n"
               << actual;
    }
    const std::string expected = read_file(expected_file);
    if (expected != actual)
        ADD_FAILURE() << expected_file.filename().string() << " differs:\n" << unified_diff(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(cases, golden, testing::ValuesIn(find_cases()), case_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(golden);

// A moved or empty golden directory must not pass as "no case failed".
TEST(golden_cases, are_found) { EXPECT_GT(find_cases().size(), 100u) << golden_root.string(); }

}  // namespace
