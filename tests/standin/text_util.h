#pragma once
// UTF-8 texts by code point, and the regular expressions that "$match" and "$regex" apply
// (ECMAScript syntax over code points, as the server's expressions read them).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The number of code points; the byte offset where code point `index` starts (the size
// when the text has fewer).
size_t code_points(std::string_view text);
size_t code_point_offset(std::string_view text, size_t index);

// Whether `text` holds a match of `pattern`; `options` may hold "i" (case ignored) and "m"
// ("^" and "$" at line ends). Throws command_error for a bad pattern or another option.
bool regex_search(std::string_view text, std::string_view pattern, std::string_view options);

// The first match of `pattern` in `text`: its text, where it starts (in code points) and its
// groups (empty where a group took no part). Empty when there is none.
struct regex_found {
    std::string match;
    size_t index;
    std::vector<std::optional<std::string>> captures;
};
std::optional<regex_found> regex_find(std::string_view text, std::string_view pattern, std::string_view options);

}  // namespace standin
