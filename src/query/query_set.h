#pragma once
// The assignments of a SET statement, read from its text: the engine parses SET but keeps the
// assignments of user variables out of reach.
#include <cstdint>
#include <string>
#include <vector>

#include "types.h"

namespace tarnelsql::query {

struct set_assignment {
    // The variable without its "@" for a user variable; otherwise the item's head text
    // ("NAMES utf8", "autocommit", "@@sql_mode").
    std::string name;
    // The trimmed text after the first "=" or ":="; empty when the item has none.
    std::string value;
    bool user_variable = false;
    // SET PASSWORD [FOR ...] = ...
    bool password = false;
};

// The items of a SET statement in order: the text after the keyword SET (and SESSION, LOCAL or
// GLOBAL) cut at the commas outside quotes, parentheses and comments.
std::vector<set_assignment> set_assignments(const std::string& sql);

// A whole decimal integer of the 32-bit signed range, with an optional sign and enclosing
// parentheses; nothing for any other text ("12 + 1", "'5'", "", "1e3").
optional<std::int32_t> integer_value(const std::string& text);

}  // namespace tarnelsql::query
