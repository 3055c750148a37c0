#pragma once
// The session options: user variables of these names (letter case ignored) set and read a
// setting of the session rather than a value of their own. A header of its own, without the
// session, so that the tests that give another SQL server the same variables read the names
// from here.
namespace tarnelsql {

enum class session_option { none, max_time_ms, tarnelw_optimizer, explicit_order, group_first };

struct session_option_name {
    const char* name;
    session_option option;
};

inline constexpr session_option_name session_option_names[] = {
    {"maxTimeMS", session_option::max_time_ms},
    {"tarnelwOptimizer", session_option::tarnelw_optimizer},
    {"explicitTableOrder", session_option::explicit_order},
    {"groupFirst", session_option::group_first},
};

}  // namespace tarnelsql
