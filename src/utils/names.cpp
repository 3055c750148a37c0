/*
 * Refuses names by throwing not_supported and returns silently when a name passes. The checks
 * build on each other: a table name goes through the path check, which hands each dotted part to
 * the single-name check, which ends with the UTF-8 check.
 */
#include "utils/names.h"

#include <string>

#include "exception.h"
#include "utils/text.h"

namespace tarnelsql::utils {

void check_utf8(std::string_view name) {
    if (!is_utf8(name)) throw not_supported("Name '" + log_text(std::string(name)) + "' that is not valid UTF-8");
}

void check_name(std::string_view word) {
    // Must come first: word[0] below needs at least one character.
    if (word.empty()) throw not_supported("An empty column name");
    if (word.find('\0') != std::string_view::npos) {
        std::string shown;
        for (char c : word) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw not_supported("Name '" + shown + "' holding a NUL character");
    }
    if (word[0] == '$') throw not_supported("Name '" + std::string(word) + "' beginning with '$'");
    check_utf8(word);
}

void check_path(std::string_view path) {
    if (path.empty()) throw not_supported("An empty column name");
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        // "a.b" gives "a", then "b". For "a." the second round starts at the end of the text, so
        // the part is empty and the name is refused.
        const std::string_view part = path.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) throw not_supported("Name '" + std::string(path) + "' with an empty part");
        check_name(part);
        if (dot == std::string_view::npos) return;
        start = dot + 1;
    }
}

void check_table_name(std::string_view name) {
    if (name.empty()) throw not_supported("An empty table name");
    if (name.find_first_of("\r\n") != std::string_view::npos)
        throw not_supported("Table name '" + log_text(std::string(name)) + "' holding a line break");
    check_path(name);
}

}  // namespace tarnelsql::utils
