#pragma once
// The assignments of a SET statement, as the engine parsed them.
#include <string>
#include <vector>

#include "bsoncxx/value.h"
#include "types.h"

struct LEX;

namespace tarnelsql {
class session;
}

namespace tarnelsql::query {

struct set_assignment {
    // The variable: a user variable without its "@", or a system variable's name.
    std::string name;
    bool system = false;
    // The value; nothing for DEFAULT, or for an expression (then `constant` is false).
    optional<bsoncxx::types::value> value;
    bool constant = true;
    // The value as written, for messages.
    std::string text;
    // A system variable that takes ON or OFF.
    bool on_off = false;
};

// The assignments in order ("@a := @b := 5" gives @b, then @a). Refuses SET PASSWORD, SET
// ROLE, global variables and read-only ones; SET NAMES gives nothing.
std::vector<set_assignment> set_assignments(session& s, LEX& lex);

}  // namespace tarnelsql::query
