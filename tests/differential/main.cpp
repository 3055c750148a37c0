// differential_test: runs statements through the gateway over the stand-in and through a
// private MariaDB holding the same rows, and compares the answers. See README.md beside it.
#include <mongoc/mongoc.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "compare.h"
#include "declared.h"
#include "open_list.h"
#include "sides.h"
#include "sql_text.h"
#include "statements.h"

namespace differential {

namespace {

// The signal handler does nothing but set this, and the loop in run reads it between statements. A
// stop is then an ordinary return, which runs the destructors and removes the work directory.
volatile sig_atomic_t interrupted = 0;

// The seeds CI runs, and how many statements each.
const std::vector<std::uint32_t> ci_seeds = {1, 2, 3};
// Also the default of --count, and part of the test for the fixed set in run.
constexpr int ci_count = 150;

// Empty seeds stand for the CI seeds, and a statement in _sql replaces goldens and generated
// statements alike.
struct options {
    std::vector<std::uint32_t> _seeds;
    int _count = ci_count;
    std::string _sql;
    bool _goldens = true;
    bool _show_open = false;
    bool _show_refused = false;
    int _max_seconds = 1200;
};

options parse(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the value, so the loop does not read it as an option next. It holds i by
        // reference for that reason.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--seed") {
            // A text that is not a number makes the conversion throw, which main reports like any
            // other failure, with status 1.
            o._seeds.push_back(static_cast<std::uint32_t>(std::stoul(value())));
        } else if (arg == "--count") {
            o._count = std::stoi(value());
        } else if (arg == "--sql") {
            o._sql = value();
        } else if (arg == "--no-goldens") {
            o._goldens = false;
        } else if (arg == "--show-refused") {
            o._show_refused = true;
        } else if (arg == "--show-open") {
            o._show_open = true;
        } else if (arg == "--max-seconds") {
            o._max_seconds = std::stoi(value());
        } else {
            throw std::runtime_error(
                "usage: differential_test [--seed N]... [--count M] [--no-goldens] [--show-open] [--show-refused]\n"
                "                         [--max-seconds S]\n"
                "       differential_test --sql STATEMENT");
        }
    }
    return o;
}

// Only differs can fail the run, and then only for a statement that is not in the open list.
enum class verdict { same, refused, declared, differs };

struct judgement {
    verdict _verdict = verdict::same;
    std::string _detail;
};

// The gateway's own refusals; an error of the backend (TLX01, TLX11) or a lost connection is
// not one.
bool refusal(const answer& a) {
    // Outside the TLX states, both the number and the state must match a listed pair. Any other
    // error is a difference, unless MariaDB failed with the same number and state.
    if (a._state.rfind("TLX", 0) == 0) return a._state != "TLX01" && a._state != "TLX11";
    // 1066: MySQL refuses a derived table and a table of one alias; MariaDB takes them.
    return (a._code == 1222 && a._state == "21000") || (a._code == 1046 && a._state == "3D000") ||
           (a._code == 1102 && a._state == "42000") || (a._code == 1066 && a._state == "42000");
}

std::string error_text(const answer& a) {
    return "ERROR " + std::to_string(a._code) + " (" + a._state + "): " + a._message;
}

// A golden statement that reads a table or column the fixture does not have: arrays, other
// databases, and dotted paths written without back quotes, which MariaDB reads as table.column.
bool beside_fixture(const answer& expected) {
    if (!expected._error) return false;
    // MariaDB's numbers for an unknown table and an unknown database; 1054, below, is an unknown
    // column.
    if (expected._code == 1146 || expected._code == 1049) return true;
    if (expected._code != 1054) return false;
    // "Unknown column 's.tags' in 'field list'"
    const std::size_t open = expected._message.find('\'') + 1;
    // The added dots make the search match whole parts of a path: s.tags becomes .s.tags. and
    // matches, while tagset does not. An unknown column of another name is not excused, so a
    // misspelt one stays visible.
    std::string name = "." + expected._message.substr(open, expected._message.find('\'', open) - open) + ".";
    for (const char* part : {".tags.", ".items.", ".shipping.", ".payment."})
        if (name.find(part) != std::string::npos) return true;
    return false;
}

// Tries the cheap explanations first: errors, then the plain comparison, then a run without the
// LIMIT, and last up to 15 rewritten runs. The first that fits decides the verdict.
judgement judge(const statement& s, const answer& expected, const answer& actual, mariadb_side& mariadb) {
    if (actual._error) {
        // MariaDB's own error number, given where MariaDB gives it (a window MariaDB refuses);
        // the gateway words some of these messages itself.
        const bool same_error = expected._error && actual._code == expected._code && actual._state == expected._state;
        // Messages are left out of the comparison; only the number and the state count.
        if (same_error || refusal(actual)) return {verdict::refused, error_text(actual)};
        return {verdict::differs, "the gateway fails: " + error_text(actual) + "\n"};
    }
    if (expected._error)
        return {verdict::differs, "MariaDB refuses it (" + error_text(expected) + "), the gateway answers " +
                                      std::to_string(actual._rows.size()) + " rows\n"};
    // Without a total order, rows are compared as multisets, because tied rows may come in any
    // order on either side.
    const bool ordered = order_is_total(s._sql, expected._names.size());
    const comparison first = compare(expected, actual, ordered);
    if (first._same) return {verdict::same, ""};
    // Without an ORDER BY, a LIMIT may keep any of the rows (MariaDB's happen to be sorted by
    // its GROUP BY).
    if (const std::optional<unordered_limit> limit = limit_without_order(s._sql); limit && !writes_scratch(s._sql)) {
        // If ten rows qualify for LIMIT 3, MariaDB may return the first three and the gateway
        // three others, and both are right. The rerun keeps the session settings. If it fails, the
        // rewrites are still tried.
        const answer all = mariadb.run({limit->_without, s._origin, s._session});
        if (!all._error && compare_within(all, actual, limit->_count, limit->_offset)._same) return {verdict::same, ""};
    }
    for (const rewrite& r : declared_rewrites()) {
        const answer again = mariadb.run(s, r);
        // A rewrite that MariaDB cannot run is passed over. Single rewrites come first, so a
        // difference that one of them explains is not reported under a combination.
        if (!again._error && compare(again, actual, ordered)._same) return {verdict::declared, rewrite_name(r)};
    }
    // The detail comes from the unchanged statement, not from the last rewrite tried.
    return {verdict::differs, first._detail};
}

// The session settings are part of the key, so one statement under two settings has two entries in
// the open list. Changing this format would leave the lines of open_differences.txt without a
// match.
std::string key_of(const statement& s) {
    std::string key;
    for (const std::string& set : s._session) key += set + "; ";
    return key + one_line(s._sql);
}

std::string indented(const std::string& text) {
    std::string out = "    ";
    // A newline at the very end gets no indent after it, and one is added if absent: "a\nb" gives
    // two indented lines, each ended.
    for (std::size_t i = 0; i < text.size(); ++i)
        out += text[i] == '\n' && i + 1 < text.size() ? "\n    " : std::string(1, text[i]);
    return out.back() == '\n' ? out : out + "\n";
}

void on_signal(int) { interrupted = 1; }

// Gives 0 only when no unlisted difference and no stale entry was found.
int run(const options& o) {
    const std::vector<std::string> missing = missing_readme_lines(DIFFERENTIAL_README);
    for (const std::string& line : missing)
        std::cout << "README.md does not declare a difference the test accepts: \"" << line << "\"\n";
    // Stops before either side is started, since a declared verdict means nothing if the README
    // does not state the difference.
    if (!missing.empty()) return 1;
    open_list open(DIFFERENTIAL_DIR "/open_differences.txt");

    std::vector<statement> statements;
    if (!o._sql.empty()) {
        statements.push_back({o._sql, "--sql", {}});
    } else {
        if (o._goldens) statements = golden_statements(DIFFERENTIAL_GOLDEN_DIR);
        for (const std::uint32_t seed : o._seeds.empty() ? ci_seeds : o._seeds) {
            const std::vector<statement> more = generated_statements(seed, o._count);
            statements.insert(statements.end(), more.begin(), more.end());
        }
    }
    // Judged by values, not by which options were given: --count 150 is still the fixed set, while
    // any --seed or --no-goldens is not.
    const bool fixed_set = o._sql.empty() && o._seeds.empty() && o._goldens && o._count == ci_count;

    std::string work = (std::filesystem::temp_directory_path() / "differential-work-XXXXXX").string();
    // mkdtemp writes the final name into work itself, so the guard below must be created after it
    // to hold the real path.
    if (!::mkdtemp(work.data())) throw std::runtime_error("cannot create a temporary directory");
    // Declared before the two sides, so it is destroyed after them: the gateway, which is given
    // this directory, is gone when the directory is removed.
    struct remove_at_end {
        std::string _path;
        ~remove_at_end() { std::filesystem::remove_all(_path); }
    } remove_work{work};

    const std::vector<table_def> fixture = star_fixture();
    mariadb_side mariadb(fixture);
    gateway_side gateway(fixture, work);
    // Needs the gateway to exist and must come before the first statement, so that both sides work
    // under the same session settings.
    mariadb.start_statements_with(gateway.session_start());

    // Starting the two sides is not counted, and a change of the system clock has no effect. The
    // limit is checked only between statements, so one slow statement can overrun it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o._max_seconds);
    std::size_t ran = 0, same = 0, refused = 0, declared = 0, differ = 0, open_count = 0, skipped = 0;
    for (const statement& s : statements) {
        if (interrupted || std::chrono::steady_clock::now() > deadline) {
            std::cout << "stopped after " << ran << " statements: " << (interrupted ? "interrupted" : "out of time")
                      << "\n";
            // An incomplete run fails, with no totals and no check for stale entries.
            return 1;
        }
        const answer expected = mariadb.run(s);
        // Only goldens are skipped here. A generated statement or one given by --sql that names an
        // unknown table is judged like the rest.
        if (s._origin != "--sql" && s._origin.rfind("seed ", 0) != 0 && beside_fixture(expected)) {
            ++skipped;
            continue;
        }
        const answer actual = gateway.run(s);
        const judgement j = judge(s, expected, actual, mariadb);
        ++ran;
        const std::string key = key_of(s);
        // Skipped goldens never reach this call, so the open list hears only of statements that
        // were judged.
        open.ran(key, j._verdict == verdict::differs);
        switch (j._verdict) {
            case verdict::same: ++same; break;
            case verdict::refused: ++refused; break;
            case verdict::declared: ++declared; break;
            case verdict::differs: break;
        }
        const std::string* open_class = open.find(key);
        if (j._verdict == verdict::refused && o._show_refused)
            std::cout << "REFUSED [" << s._origin << "]: " << j._detail << " | " << key << "\n";
        // Listed and unlisted differences are counted apart, so same, refused, declared, differ
        // and open add up to the statements run.
        if (j._verdict == verdict::differs) {
            if (open_class) {
                ++open_count;
            } else {
                ++differ;
            }
        }
        // A statement given by --sql is shown whatever its verdict; otherwise only differences
        // are, and listed ones only on request.
        const bool show = !o._sql.empty() || (j._verdict == verdict::differs && (!open_class || o._show_open));
        if (!show) continue;
        std::cout << (j._verdict == verdict::differs   ? (open_class ? "OPEN (" + *open_class + ")" : "DIFFERS")
                      : j._verdict == verdict::same    ? "SAME"
                      : j._verdict == verdict::refused ? "REFUSED"
                                                       : "DECLARED")
                  << " [" << s._origin << "]: " << key << "\n"
                  << (j._detail.empty() ? "" : "  " + j._detail + (j._detail.back() == '\n' ? "" : "\n"))
                  << "  MariaDB:\n"
                  << rows_text(expected, 8) << "  gateway:\n"
                  << rows_text(actual, 8) << "  pipeline:\n"
                  << indented(gateway.pipeline(s._sql));
        if (j._verdict == verdict::differs && !open_class)
            std::cout << "  (listed in open_differences.txt as \"<class> | " << key << "\" it stays open)\n";
        std::cout << "\n";
    }
    // Asked after the loop, when every judged statement has been reported to the list.
    const std::vector<std::string> stale = open.stale(fixed_set);
    for (const std::string& line : stale) std::cout << line << "\n";
    std::cout << "differential: statements " << ran << ", same " << same << ", refused " << refused << ", declared "
              << declared << ", differ " << differ << ", open " << open_count << " (goldens beside the fixture "
              << skipped << ")\n";
    return differ == 0 && stale.empty() ? 0 : 1;
}

}  // namespace

}  // namespace differential

int main(int argc, char** argv) {
    ::signal(SIGINT, differential::on_signal);
    ::signal(SIGTERM, differential::on_signal);
    // The driver must be initialised before its first use and cleaned up once after its last. The
    // run has returned by then, so the objects it held are already destroyed.
    mongoc_init();
    int status = 1;
    try {
        status = differential::run(differential::parse(argc, argv));
    } catch (const std::exception& e) {
        // An exception has unwound run by this point, so its work directory is removed, and status
        // keeps its initial 1.
        std::cout << "differential: " << e.what() << "\n";
    }
    mongoc_cleanup();
    return status;
}
