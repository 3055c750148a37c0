#pragma once
// One-pass, table-driven substitution under LIKE and date-format translation.
#include <string>
#include <utility>
#include <vector>

namespace tarnelsql::utils {

// Key to find and its replacement; at one position the first matching pair wins.
using string_pairs = std::vector<std::pair<std::string, std::string>>;

// prefix + text with every key of map replaced + suffix. A backslash and the
// character after it are copied unchanged; replacements are never scanned again.
std::string translate(const std::string& text, const string_pairs& map, const std::string& prefix,
                      const std::string& suffix);

}  // namespace tarnelsql::utils
