#include "response/fixed_results.h"

namespace tarnelsql {
namespace response {

void empty::build_response() {
    add_column("Name", "Name", bsoncxx::type::k_utf8, "dual");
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
