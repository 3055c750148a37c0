#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "table.h"

#include "check.h"
#include "mysql/engine_text.h"
#include "query/collection.h"
#include "utils/names.h"

namespace tarnelsql::query {

namespace {

// A derived table's entry may carry no database; every other text is always there.

std::string text(const LEX_CSTRING& s, const char* what) {
    QL_CHECK(s.str, std::string("table entry without ") + what);
    return mysql::text(s);
}

}  // namespace

collection::collection(const TABLE_LIST* cursor)
    : collection(cursor->db.str ? text(cursor->db, "database") : std::string(), text(cursor->table_name, "table name"),
                 text(cursor->alias, "alias")) {
    // A derived table's name is only its alias: no collection of that name is read.
    if (!cursor->derived) utils::check_table_name(name);
}

}  // namespace tarnelsql::query
