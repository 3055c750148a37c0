#include "response/query.h"

#include "exception.h"
#include "response/value_text.h"
#include "utils/document.h"

namespace tarnelsql {
namespace response {

// TODO: the columns of the session's current statement: walk the master tree's select list;
// an item written in the statement is read under utils::get_field_name(position), an item
// of a * expansion under the canonical name of a field of another table, else under the
// name the main pipeline's projected-name map gives it, else its alias; each column typed
// by the expression's result type and named for its collection's alias. Until the
// statement object carries its tree, a statement answered with rows ends with this error.
void query::prepare_response_structure() { throw not_supported("Result columns of a statement"); }

void query::store_row(bsoncxx::document::view view) {
    mysql::buffer row;
    for (const auto& col : _columns) {
        const auto found = utils::find_element(view, col.projected_name);
        if (found != view.end() && column_takes(col.btype, found->type()))
            store_element(row, *found);
        else
            row.store_null();
    }
    _buffer->store_packet(row);
}

}  // namespace response
}  // namespace tarnelsql
