/*
 * Decides whether the gateway's answer holds the same rows as MariaDB's and words the difference
 * for a test's output. Rows are first turned into keys, with numbers parsed in the columns either
 * side calls numeric. The keys are then compared position by position when order counts, or sorted
 * and merged as multisets when it does not. Messages print the original rows, not the keys. Column
 * counts are checked before anything else, because later steps index both sides by the same
 * column; the names themselves are not compared.
 */
#include "compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace differential {

namespace {

// As built, a NULL cell. _value counts only while _number is set, as a failed parse may leave a
// partial number in it. _text is filled for numbers too, for cell_less to break ties.
struct key_cell {
    bool _null = true;
    bool _number = false;
    double _value = 0;
    std::string _text;
};
using key_row = std::vector<key_cell>;

bool full_number(const std::string& text, double& value) {
    // strtod would skip leading blanks, so they are refused here; the check of end below refuses
    // trailing text such as "12abc".
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// Dates compare by their text: a column shows every value with the same digits of a second.
key_row key_of(const row& values, const std::vector<bool>& numeric) {
    key_row out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        key_cell k;
        if (values[i]) {
            k._null = false;
            k._text = *values[i];
            k._number = numeric[i] && full_number(k._text, k._value);
        }
        out.push_back(k);
    }
    return out;
}

// Order: NULL first, then numbers by value, then text. Numbers of one value are ordered by their
// spelling.
bool cell_less(const key_cell& a, const key_cell& b) {
    if (a._null != b._null) return a._null;
    if (a._number != b._number) return a._number;
    if (a._number && a._value != b._value) return a._value < b._value;
    return a._text < b._text;
}

bool cell_equal(const key_cell& a, const key_cell& b) {
    if (a._null || b._null) return a._null == b._null;
    if (a._number && b._number) {
        // The tolerance is relative: 1000000 and 1000000.0005 differ by 0.0005, within 1e-9 *
        // 1000000 = 0.001, and are equal. Near zero it shrinks as well, so 0 and 1e-12 differ. The
        // plain == is needed for infinities, whose difference is NaN.
        const double scale = std::max(std::fabs(a._value), std::fabs(b._value));
        return a._value == b._value || std::fabs(a._value - b._value) <= 1e-9 * scale;
    }
    return a._text == b._text;
}

bool row_less(const key_row& a, const key_row& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Cells equal within the tolerance are passed over, so that rounding noise in one column
        // does not decide the order before the later columns are looked at.
        if (cell_equal(a[i], b[i])) continue;
        return cell_less(a[i], b[i]);
    }
    return false;
}

bool row_equal(const key_row& a, const key_row& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!cell_equal(a[i], b[i])) return false;
    return true;
}

// NULL is printed without quotes, which tells it from the text 'NULL'.
std::string row_text(const row& values) {
    std::string out = "(";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + (values[i] ? "'" + *values[i] + "'" : std::string("NULL"));
    return out + ")";
}

std::vector<key_row> keys(const answer& result, const std::vector<bool>& numeric) {
    std::vector<key_row> out;
    for (const row& r : result._rows) out.push_back(key_of(r, numeric));
    return out;
}

std::string listed(const std::vector<const row*>& rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size() && i < 5; ++i) out += "    " + row_text(*rows[i]) + "\n";
    if (rows.size() > 5) out += "    ... " + std::to_string(rows.size() - 5) + " more\n";
    return out;
}

// The column kinds both sides agree on: a column is read as numbers when either side says it
// holds numbers.
std::vector<bool> numeric_columns(const answer& expected, const answer& actual) {
    // Reads both sides by the expected column count, so the callers must have found the counts
    // equal first.
    std::vector<bool> numeric;
    for (std::size_t i = 0; i < expected._names.size(); ++i)
        numeric.push_back(expected._numeric[i] || actual._numeric[i]);
    return numeric;
}

// Points into the rows of the two answers, which must outlive it.
struct unmatched {
    std::vector<const row*> _expected, _actual;
};

// The rows one side has more of than the other, as multisets: both sides sorted and walked
// together.
unmatched multiset_difference(const answer& expected, const answer& actual, const std::vector<bool>& numeric) {
    const std::vector<key_row> want = keys(expected, numeric), got = keys(actual, numeric);
    // Row numbers are sorted instead of the keys, so that a[i] still leads to the original row in
    // _rows.
    std::vector<std::size_t> a(want.size()), b(got.size());
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = i;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = i;
    std::stable_sort(a.begin(), a.end(), [&](std::size_t x, std::size_t y) { return row_less(want[x], want[y]); });
    std::stable_sort(b.begin(), b.end(), [&](std::size_t x, std::size_t y) { return row_less(got[x], got[y]); });
    unmatched out;
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && row_equal(want[a[i]], got[b[j]])) {
            ++i;
            ++j;
        } else if (j == b.size() || (i < a.size() && row_less(want[a[i]], got[b[j]]))) {
            // The smaller row has no partner further on in the other sorted list, so it is left
            // over. Expected 1, 1, 2 against actual 1, 2, 3 pairs one 1 and the 2, leaving 1 as
            // expected and 3 as actual.
            out._expected.push_back(&expected._rows[a[i++]]);
        } else {
            out._actual.push_back(&actual._rows[b[j++]]);
        }
    }
    return out;
}

std::string row_counts(const answer& expected, const answer& actual) {
    return "MariaDB " + std::to_string(expected._rows.size()) + " rows, gateway " +
           std::to_string(actual._rows.size()) + " rows\n";
}

std::string different_columns(const answer& expected, const answer& actual) {
    return "MariaDB answers " + std::to_string(expected._names.size()) + " columns, the gateway " +
           std::to_string(actual._names.size()) + "\n";
}

}  // namespace

comparison compare(const answer& expected, const answer& actual, bool ordered) {
    if (expected._names.size() != actual._names.size()) return {false, different_columns(expected, actual)};
    const std::vector<bool> numeric = numeric_columns(expected, actual);
    const std::string counts = row_counts(expected, actual);
    if (ordered) {
        const std::vector<key_row> want = keys(expected, numeric), got = keys(actual, numeric);
        for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
            if (!row_equal(want[i], got[i]))
                return {false, counts + "  first difference at row " + std::to_string(i + 1) + ":\n    MariaDB " +
                                   row_text(expected._rows[i]) + "\n    gateway " + row_text(actual._rows[i]) + "\n"};
        }
        // The rows both sides have are equal at this point, so only a surplus on one side can
        // still make a difference.
        if (want.size() == got.size()) return {true, ""};
        return {false, counts};
    }
    const unmatched left = multiset_difference(expected, actual, numeric);
    if (left._expected.empty() && left._actual.empty()) return {true, ""};
    return {false, counts + "  only MariaDB has:\n" + listed(left._expected) + "  only the gateway has:\n" +
                       listed(left._actual)};
}

// For a statement that may pick its rows freely from a larger answer: the number of rows must be
// exact, and each must be found in `all`, no more often than it occurs there.
comparison compare_within(const answer& all, const answer& actual, std::size_t count, std::size_t offset) {
    if (all._names.size() != actual._names.size()) return {false, different_columns(all, actual)};
    // The test against offset keeps the unsigned subtraction from wrapping. With 10 rows, offset 8
    // and count 5, 2 rows are due; with offset 10, none.
    const std::size_t rows = all._rows.size() > offset ? std::min(count, all._rows.size() - offset) : 0;
    if (actual._rows.size() != rows)
        return {false, "the gateway answers " + std::to_string(actual._rows.size()) + " rows, not " +
                           std::to_string(rows) + "\n"};
    const unmatched left = multiset_difference(all, actual, numeric_columns(all, actual));
    // Rows left over from `all` are normal here, as the gateway returns only a part, so they are
    // not reported.
    if (left._actual.empty()) return {true, ""};
    return {false, "  only the gateway has:\n" + listed(left._actual)};
}

std::string rows_text(const answer& result, std::size_t limit) {
    // An error replaces the rows altogether, and the limit does not apply to it.
    if (result._error)
        return "    ERROR " + std::to_string(result._code) + " (" + result._state + "): " + result._message + "\n";
    std::string out;
    for (std::size_t i = 0; i < result._rows.size() && i < limit; ++i) out += "    " + row_text(result._rows[i]) + "\n";
    if (result._rows.size() > limit) out += "    ... " + std::to_string(result._rows.size() - limit) + " more\n";
    return out;
}

}  // namespace differential
