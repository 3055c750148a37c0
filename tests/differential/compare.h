#pragma once
// Compares two answers to one statement: column counts equal, rows as multisets (or in
// order), numbers within a relative 1e-9, texts and dates exactly.
#include <string>

#include "sql_client.h"

namespace differential {

struct comparison {
    bool _same = false;
    std::string _detail;  // what differs, with the first differing rows of both sides
};

// `expected` is MariaDB's answer, `actual` the gateway's.
comparison compare(const answer& expected, const answer& actual, bool ordered);

// For a LIMIT without an ORDER BY, where any `count` rows after `offset` are a right answer:
// the gateway's rows are that many rows of `all`, the answer without the LIMIT.
comparison compare_within(const answer& all, const answer& actual, std::size_t count, std::size_t offset);

// A result as text, for messages: at most `limit` rows.
std::string rows_text(const answer& result, std::size_t limit);

}  // namespace differential
