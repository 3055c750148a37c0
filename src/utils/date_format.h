#pragma once
// DATE_FORMAT formats read as runs of the server's "$dateToString" format text and of
// specifiers the server has no equivalent for, which the pipeline computes from the date.
#include <string>
#include <vector>

namespace tarnelsql::utils {

struct date_format_run {
    // false: `text` is server format text (a literal '%' written "%%"); true: `text` is the
    // one MySQL specifier letter to compute.
    bool computed;
    std::string text;

    bool operator==(const date_format_run& other) const { return computed == other.computed && text == other.text; }
};

// The runs of a MySQL format, adjacent server text joined into one run; MySQL's rules for
// the rest: "%%" is '%', '%' before any other character is that character, a trailing '%'
// stays. The empty format is one empty text run.
std::vector<date_format_run> date_format_runs(const std::string& mysql);

}  // namespace tarnelsql::utils
