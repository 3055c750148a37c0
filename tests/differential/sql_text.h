#pragma once
// What the harness reads in a statement's text, outside quotes and parentheses.
#include <cstddef>
#include <string>

namespace differential {

// Line breaks as blanks: the form a statement takes in the list of open differences.
std::string one_line(const std::string& sql);

// True when the statement's last ORDER BY lists every column by position (ORDER BY 2, 1 DESC
// for two columns): then the order of the rows is fixed up to equal rows and is compared.
bool order_is_total(const std::string& sql, std::size_t columns);

// Every SUM(...), with its OVER clause, as COALESCE(SUM(...), 0).
std::string coalesce_sums(const std::string& sql);

// Every UPPER, UCASE, LOWER and LCASE as REPLACE of the 26 ASCII letters, one by one.
std::string ascii_case(const std::string& sql);

// Every LIKE whose pattern is a quoted text, with the pattern in `collation`: where texts compare
// by their bytes, LIKE still ignores letter case.
std::string like_in_collation(const std::string& sql, const std::string& collation);

}  // namespace differential
