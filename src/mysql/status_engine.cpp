#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "mysqld.h"
#include "sql_class.h"

#include <iterator>

#include "mysql/status.h"

// The per-command counters; the engine defines the array but declares it in no header.
extern SHOW_VAR com_status_vars[];

namespace tarnelsql::mysql::status {

namespace {

// Copies the entries of one engine array, which ends at its first entry without a name.
void add_status_vars(const SHOW_VAR* list, std::back_insert_iterator<std::list<SHOW_VAR>> it) {
    for (; list->name; ++list) *it++ = *list;
}

}  // namespace

std::list<st_mysql_show_var> vars() {
    std::list<SHOW_VAR> result;
    add_status_vars(status_vars, std::back_inserter(result));
    add_status_vars(com_status_vars, std::back_inserter(result));
    return result;
}

}  // namespace tarnelsql::mysql::status
