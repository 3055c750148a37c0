/*
 * Answers with column definitions and a closing EOF, without the column count that opens a result
 * set. The base class's loop calls back into the override here, which adds a marker to each
 * definition.
 */
#include "response/field_list.h"

#include "log.h"
#include "session.h"

namespace tarnelsql {
namespace response {

field_list::field_list(session& s, std::string table, std::string wild)
    : response(s), _table(std::move(table)), _wild(std::move(wild)) {}

void field_list::build_response() {
    prepare_response_structure();
    store_column_definitions();
    _buffer->store_eof();
}

void field_list::store_column_definition(mysql::buffer& buf, const column_definition& col) const {
    // The qualified name runs the base layout; an unqualified call would recurse.
    response::store_column_definition(buf, col);
    buf.store_null();
}

void field_list::prepare_response_structure() {
    LOG(DEBUG) << "get metadata of " << (_wild.empty() ? "all fields" : "fields " + _wild) << " in table " << _table
               << " and database " << _session.database_name();
    add_all_columns_from(_table);
}

}  // namespace response
}  // namespace tarnelsql
