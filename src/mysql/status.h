#pragma once
// The engine's status variables as one list: the server's own, then the per-command
// counters under their bare names (admin_commands, alter_db, ...).
#include <list>

struct st_mysql_show_var;

namespace tarnelsql::mysql::status {

// A fresh copy on every call; the entries point into the engine's static arrays.
std::list<st_mysql_show_var> vars();

}  // namespace tarnelsql::mysql::status
