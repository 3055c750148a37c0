/*
 * Builds result sets whose two EOF packets follow each other: the first closes the column
 * definitions, the second the row list, which stays empty.
 */
#include "response/fixed_results.h"

namespace tarnelsql {
namespace response {

void empty::build_response() {
    // Without this column store_column_count would throw, as a result set needs at least one.
    if (_wanted.empty()) add_column("Name", "Name", bsoncxx::type::k_utf8, "dual");
    for (const auto& [name, type] : _wanted) {
        // A document or an array has no column description; no value is sent anyway.
        const bool described = type != bsoncxx::type::k_document && type != bsoncxx::type::k_array;
        // A wanted pair of "tags" and k_array is declared as k_utf8, since describe_column throws
        // on arrays.
        add_column(name, name, described ? type : bsoncxx::type::k_utf8, "");
    }
    store_column_count();
    store_column_definitions();
    _buffer->store_eof();
    _buffer->store_eof();
}

void warnings::build_response() {
    add_column("Level", "Level", bsoncxx::type::k_utf8, "Warnings");
    add_column("Code", "Code", bsoncxx::type::k_int32, "Warnings");
    add_column("Message", "Message", bsoncxx::type::k_utf8, "Warnings");
    store_column_count();
    store_column_definitions();
    _buffer->store_eof();
    _buffer->store_eof();
}

}  // namespace response
}  // namespace tarnelsql
