#pragma once
// Hides passwords in statement texts before they reach a log line. Works on the text alone,
// so statements that do not parse are covered too.
#include <string>
#include <string_view>

namespace tarnelsql::utils {

// What stands in for a hidden value in log lines.
inline constexpr std::string_view password_mask_text = "<masked>";

// The statement with the quoted value of every IDENTIFIED [WITH plugin] BY '...',
// IDENTIFIED BY PASSWORD '...' and PASSWORD('...') (so also USING PASSWORD('...')) replaced
// by password_mask_text. An unterminated value is hidden up to the end of the text.
std::string mask_passwords(std::string_view sql);

}  // namespace tarnelsql::utils
