#pragma once
// The README's declared differences that the test recognises, each by running the statement
// on MariaDB once more with the difference's rewrite: a difference is declared only when the
// rewritten answer is the gateway's, row for row.
#include <string>
#include <vector>

namespace differential {

struct rewrite {
    bool _exact_texts = false;      // texts compared, grouped and ordered by their bytes
    bool _double_division = false;  // division and AVG in doubles, not decimals of 4 more digits
    bool _sums_of_nulls = false;    // SUM over only NULLs is 0
    bool _ascii_case = false;       // UPPER and LOWER change ASCII letters only
};

// Every combination of the declared differences, one difference first.
std::vector<rewrite> declared_rewrites();
std::string rewrite_name(const rewrite& r);

// The README lines that declare them; a missing line is an error of the test's set-up.
std::vector<std::string> missing_readme_lines(const std::string& readme_path);

}  // namespace differential
