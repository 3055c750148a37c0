#pragma once
// Shell-style expansion of a configured path.
#include <string>

namespace tarnelsql::utils {

// Environment variables and a leading tilde expanded, no command substitution; the first
// word of the result, or the empty text when the expansion fails or yields no word.
std::string expand_path(const std::string& text);

}  // namespace tarnelsql::utils
