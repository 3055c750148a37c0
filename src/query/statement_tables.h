#pragma once
// Where a parsed statement reads and writes, answered from the session and the engine's parsed
// statement alone: the query tree asks these while the statement object that will hold it is
// still being built.
#include "query/collection.h"

struct LEX;
class st_select_lex;
struct TABLE_LIST;

namespace tarnelsql {
class session;
}

namespace tarnelsql::query {

// The table whose collection `select` reads (the one the catalogue ranks first, or the first
// one for a LEFT JOIN or explicit order; a derived table's own read table); null without one.
TABLE_LIST* get_read_table(const session& session, st_select_lex* select);
// The collection of get_read_table, or the metadata collection for DUAL, no table or the
// mysql schema.
collection get_read_collection(const session& session, st_select_lex* select);
// Whether `select` reads a table of the mysql schema.
bool is_mysql_schema(const session& session, st_select_lex* select);
// The target of an INSERT ... SELECT; the empty collection for every other statement.
collection get_write_collection(const LEX& statement);
bool has_out(const LEX& statement);

}  // namespace tarnelsql::query
