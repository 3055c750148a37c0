#pragma once
// What the harness reads in a statement's text, outside quotes and parentheses.
#include <cstddef>
#include <optional>
#include <string>

namespace differential {

// Line breaks as blanks: the form a statement takes in the list of open differences.
std::string one_line(const std::string& sql);

// True when the statement's last ORDER BY lists every column by position (ORDER BY 2, 1 DESC
// for two columns): then the order of the rows is fixed up to equal rows and is compared.
bool order_is_total(const std::string& sql, std::size_t columns);

// A statement whose outer LIMIT follows no outer ORDER BY: any `_count` rows after `_offset` of
// `_without` (the statement without its LIMIT) are a right answer.
struct unordered_limit {
    std::string _without;
    std::size_t _count = 0, _offset = 0;
};
std::optional<unordered_limit> limit_without_order(const std::string& sql);

// Every SUM(...), with its OVER clause, as COALESCE(SUM(...), 0).
std::string coalesce_sums(const std::string& sql);

// Every UPPER, UCASE, LOWER and LCASE as REPLACE of the 26 ASCII letters, one by one.
std::string ascii_case(const std::string& sql);

// Every LIKE whose pattern is a quoted text, with the pattern in `collation`: where texts compare
// by their bytes, LIKE still ignores letter case.
std::string like_in_collation(const std::string& sql, const std::string& collation);

}  // namespace differential
