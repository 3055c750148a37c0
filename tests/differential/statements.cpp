/*
 * Gathers SQL statements from two sources into plain lists. One path walks the sub-directories of
 * a golden directory, splits each .sql file into session options and a body, and keeps the
 * statement only if a text check finds that it leaves the fixture alone. The other path draws a
 * given number of statements from a seeded generator. Each statement carries an origin, so that a
 * difference can be traced to its file or to its seed and number.
 */
#include "statements.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sides.h"
#include "statement_generator.h"

namespace differential {

namespace fs = std::filesystem;

namespace {

// Areas whose schema file is the golden schema or holds it.
bool over_golden_schema(const fs::path& area) {
    // The name is tested because "group" passes even with a schema.json of its own.
    const std::string name = area.filename().string();
    return !fs::exists(area / "schema.json") || name == "group";
}

std::string trimmed(const std::string& text) {
    // The semicolon counts as a blank, so "SELECT 1;\n" gives "SELECT 1".
    const std::size_t first = text.find_first_not_of(" \t\r\n;");
    // Text of blanks alone ends here: substr() throws when it starts at npos.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n;") - first + 1);
}

// The header is the run of "-- " lines at the top. The first other line, even an empty one, ends
// it, and later "-- " lines stay in the body.
statement read_case(const fs::path& file, const std::string& origin) {
    std::ifstream in(file);
    statement out{"", origin, {}};
    std::string line, body;
    bool header = true;
    while (std::getline(in, line)) {
        if (header && line.rfind("-- ", 0) == 0) {
            // "-- session: groupFirst=1 explicitTableOrder=1"
            if (line.rfind("-- session:", 0) == 0) {
                // 11 is the length of "-- session:", so the stream starts at the first option.
                std::istringstream options(line.substr(11));
                std::string option;
                while (options >> option) {
                    const std::size_t eq = option.find('=');
                    out._session.push_back("SET @" + option.substr(0, eq) + " = " + option.substr(eq + 1));
                }
            }
            continue;
        }
        header = false;
        body += line + "\n";
    }
    out._sql = trimmed(body);
    return out;
}

// A statement that only reads the fixture: SELECT, WITH or a parenthesised SELECT, writing
// into nothing but the scratch table, which both sides empty first.
// MariaDB runs it on the fixture, which must stay as loaded.
bool reads_fixture(const std::string& sql) {
    // Asked first, since a write to the scratch table may hold the INTO that is turned away below.
    if (writes_scratch(sql)) return true;
    std::string upper = sql;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    if (upper.rfind("SELECT", 0) != 0 && upper.rfind("WITH", 0) != 0 && upper.rfind("(", 0) != 0) return false;
    // The servers' own catalogues are not the fixture.
    if (upper.find("INFORMATION_SCHEMA") != std::string::npos || upper.find("MYSQL.") != std::string::npos)
        return false;
    // INTO counts only as a whole word: in "POINTOF" the letters around it rule it out.
    for (std::size_t at = upper.find("INTO"); at != std::string::npos; at = upper.find("INTO", at + 1)) {
        const bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(upper[at - 1]));
        const bool ends = at + 4 == upper.size() || !std::isalnum(static_cast<unsigned char>(upper[at + 4]));
        if (starts && ends) return false;
    }
    return true;
}

}  // namespace

std::vector<statement> golden_statements(const std::string& golden_directory) {
    std::vector<fs::path> files;
    for (const auto& area : fs::directory_iterator(golden_directory)) {
        if (!area.is_directory() || !over_golden_schema(area.path())) continue;
        for (const auto& file : fs::directory_iterator(area.path()))
            if (file.path().extension() == ".sql") files.push_back(file.path());
    }
    // Directory iteration has no fixed order; sorting gives the same list on each run.
    std::sort(files.begin(), files.end());
    std::vector<statement> out;
    for (const fs::path& file : files) {
        statement s = read_case(file, fs::relative(file, golden_directory).string());
        if (reads_fixture(s._sql)) out.push_back(s);
    }
    return out;
}

std::vector<statement> generated_statements(std::uint32_t seed, int count) {
    // One generator serves the whole loop, so statement #3 of a seed is reached by drawing #0 to
    // #2 first.
    tarnelsql::test::statement_generator generator(seed);
    std::vector<statement> out;
    for (int i = 0; i < count; ++i)
        out.push_back({generator.fixture_statement(), "seed " + std::to_string(seed) + " #" + std::to_string(i), {}});
    return out;
}

}  // namespace differential
