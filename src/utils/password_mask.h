#pragma once
// Hides passwords in statement texts before they reach a log line. Works on the text alone,
// so statements that do not parse are covered too.
#include <cstddef>
#include <string>
#include <string_view>

#include "utils/secret_mask.h"

namespace tarnelsql::utils {

// The statement with the quoted value of every IDENTIFIED [WITH plugin] BY '...',
// IDENTIFIED BY PASSWORD '...' and PASSWORD('...') (so also USING PASSWORD('...')) replaced
// by the secret mask. An unterminated value is hidden up to the end of the text.
std::string mask_passwords(std::string_view sql);

// Whether `sql` holds a value that mask_passwords hides.
bool holds_password(std::string_view sql);

// How much of a statement a log line shows.
constexpr std::size_t statement_log_limit = 4096;

// `sql` as a log line shows it: passwords masked, control characters escaped (utils::log_text)
// and, past statement_log_limit bytes, cut and followed by its length.
std::string log_statement(std::string_view sql);

}  // namespace tarnelsql::utils
