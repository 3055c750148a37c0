#pragma once
// Bounds checked on a statement's text before the engine parses it: the engine's parser
// spends time that grows with the square of the number of SELECTs.
#include <cstddef>
#include <string>

namespace tarnelsql::query {

// Statements this long or longer are refused, as the gateway refuses a command of 16 MiB.
constexpr std::size_t max_statement_bytes = std::size_t(16) << 20;
// The most SELECTs (subqueries, UNION members, derived tables) in one statement.
constexpr int max_selects = 1000;

// `sql` itself; throws not_supported when it is longer or holds more SELECTs than the bounds.
const std::string& bounded_statement(const std::string& sql);

}  // namespace tarnelsql::query
