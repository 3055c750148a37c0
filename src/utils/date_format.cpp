/*
 * Splits a MySQL date format into runs, walking it once from left to right. Each specifier is
 * looked up in a table that gives either server format text or a letter to compute, and literal
 * characters become server text. All of them go through add, which joins neighbouring text. For
 * example "%Y-%m %M" gives the text run "%Y-%m " and then the computed run "M".
 */
#include "utils/date_format.h"

#include <map>

namespace tarnelsql::utils {

namespace {

date_format_run text(const char* server) { return {false, server}; }
date_format_run computed(const char* letter) { return {true, letter}; }

// What each MySQL specifier becomes. The server's "%U" counts weeks as MySQL's does, its
// "%V" and "%G" are ISO weeks and years (MySQL's "%v" and "%x"); "%f" has six digits where
// the server keeps milliseconds.
const std::map<char, std::vector<date_format_run>>& specifiers() {
    // One specifier may need several runs: "%r" is a computed hour, the text ":%M:%S " and a
    // computed "p". "%I" shares the computed letter "h". For "%f", 123 milliseconds print as
    // "123000".
    static const std::map<char, std::vector<date_format_run>> table = {
        {'a', {computed("a")}}, {'b', {computed("b")}}, {'c', {computed("c")}},
        {'D', {computed("D")}}, {'d', {text("%d")}},    {'e', {computed("e")}},
        {'f', {text("%L000")}}, {'H', {text("%H")}},    {'h', {computed("h")}},
        {'I', {computed("h")}}, {'i', {text("%M")}},    {'j', {text("%j")}},
        {'k', {computed("k")}}, {'l', {computed("l")}}, {'M', {computed("M")}},
        {'m', {text("%m")}},    {'p', {computed("p")}}, {'r', {computed("h"), text(":%M:%S "), computed("p")}},
        {'S', {text("%S")}},    {'s', {text("%S")}},    {'T', {text("%H:%M:%S")}},
        {'U', {text("%U")}},    {'u', {computed("u")}}, {'V', {computed("V")}},
        {'v', {text("%V")}},    {'W', {computed("W")}}, {'w', {computed("w")}},
        {'X', {computed("X")}}, {'x', {text("%G")}},    {'Y', {text("%Y")}},
        {'y', {computed("y")}},
    };
    return table;
}

// Computed runs are never joined, since each holds exactly one letter.
void add(std::vector<date_format_run>& runs, const date_format_run& run) {
    if (!run.computed && !runs.empty() && !runs.back().computed) {
        runs.back().text += run.text;
    } else {
        runs.push_back(run);
    }
}

void add_literal(std::vector<date_format_run>& runs, char c) {
    add(runs, {false, c == '%' ? std::string("%%") : std::string(1, c)});
}

}  // namespace

std::vector<date_format_run> date_format_runs(const std::string& mysql) {
    std::vector<date_format_run> runs;
    for (std::size_t i = 0; i < mysql.size(); ++i) {
        // A '%' in last place has no letter to read, so it is handled as a literal and comes out
        // as "%%".
        if (mysql[i] != '%' || i + 1 == mysql.size()) {
            add_literal(runs, mysql[i]);
            continue;
        }
        const char letter = mysql[++i];
        const auto found = specifiers().find(letter);
        // "%%" also ends here: its second '%' is not in the table and is added as a literal, just
        // as "%q" gives "q".
        if (found == specifiers().end()) {
            add_literal(runs, letter);
            continue;
        }
        for (const auto& run : found->second) add(runs, run);
    }
    if (runs.empty()) runs.push_back({false, ""});
    return runs;
}

}  // namespace tarnelsql::utils
