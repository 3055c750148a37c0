#pragma once
// Hides passwords in statement texts before they reach a log line. Works on the text alone,
// so statements that do not parse are covered too.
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

}  // namespace tarnelsql::utils
