#pragma once
// UTF-8 texts by code point, and the regular expressions that "$match" and "$regex" apply
// (ECMAScript syntax over code points, as the server's expressions read them).
#include <cstddef>
#include <string>
#include <string_view>

namespace standin {

// The number of code points; the byte offset where code point `index` starts (the size
// when the text has fewer).
size_t code_points(std::string_view text);
size_t code_point_offset(std::string_view text, size_t index);

// Whether `text` holds a match of `pattern`; `options` may hold "i" (case ignored) and "m"
// ("^" and "$" at line ends). Throws command_error for a bad pattern or another option.
bool regex_search(std::string_view text, std::string_view pattern, std::string_view options);

}  // namespace standin
