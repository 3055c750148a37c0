/*
 * Collects column descriptions and turns them into the packets that open a result set. Columns are
 * first added to _columns, one by one, from a document or from the catalogue; then the count and
 * the definitions are written from that list, so it must not change between the two. Packets
 * gather in _buffer, which is replaced between chunks.
 */
#include "response/response.h"

#include "exception.h"
#include "log.h"
#include "query/collection.h"
#include "response/value_text.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/text.h"

namespace tarnelsql {
namespace response {

namespace {

// The fixed part of a column definition that follows the names.
constexpr uint8_t column_fixed_length = 12;

}  // namespace

response::response(session& s) : _session(s), _buffer(std::make_shared<mysql::buffer>(0)) {}

void response::store_column_definition(mysql::buffer& buf, const column_definition& col) const {
    buf.store_lenenc_str("def");
    buf.store_lenenc_str(col.db);
    buf.store_lenenc_str(col.table_name);
    buf.store_lenenc_str(col.table_name);
    buf.store_lenenc_str(col.name);
    buf.store_lenenc_str(col.name);
    // The length covers the fields below, 2 + 4 + 1 + 2 + 1 + 2 = 12 bytes, so a field added or
    // resized here must change the constant too.
    buf.store_lenenc_int(column_fixed_length);
    buf.store_fixlen_int(col.charset, 2);
    buf.store_fixlen_int(col.length, 4);
    buf.store_fixlen_int(col.type, 1);
    buf.store_fixlen_int(col.flags, 2);
    buf.store_fixlen_int(col.decimals, 1);
    buf.store_zeros(2);
}

void response::reply_to(const mysql::buffer::pointer& request) { _buffer->reply_to(request); }

// The new buffer is made from the old one, not from scratch, because the sequence numbers have to
// run on.
void response::clear() { _buffer = _buffer->create_new(); }

void response::add_column(const std::string& display_name, const std::string& projected_name, bsoncxx::type btype,
                          const std::string& table_name) {
    LOG(DEBUG) << "Adding column " << utils::log_text(display_name, utils::log_name_limit) << "["
               << bsoncxx::to_string(btype) << "]";
    // describe_column throws before push_back runs, so a refused type leaves _columns as it was.
    _columns.push_back(describe_column(display_name, projected_name, btype, table_name, _session.database_name()));
}

void response::add_column(const bsoncxx::document::element& ele, const std::string& table_name) {
    const std::string key(ele.key());
    add_column(key, key, ele.type(), table_name);
}

// A nested document or array is not skipped here: its column_type_not_supported reaches the
// caller.
void response::add_columns_from(bsoncxx::document::view view, const std::string& table_name) {
    for (const auto& ele : view) add_column(ele, table_name);
}

void response::add_all_columns_from(const std::string& collection) {
    const auto catalogue = _session.schema();
    if (!catalogue) throw unknown_table(collection);
    const auto& columns = catalogue->columns(query::collection(_session.database_name(), collection, ""));
    // The lookup below is dereferenced untested, so each name in order must also be a key of
    // columns.
    for (const std::string& name : columns.order) {
        // Caught per name, so that one column without a description does not end the listing.
        try {
            add_column(name, name, columns.find(name)->second.type, collection);
        } catch (const column_type_not_supported& e) {
            LOG(DEBUG) << "Ignoring column " << utils::log_text(name, utils::log_name_limit)
                       << " in response: " << e.what();
        }
    }
}

void response::store_column_count() {
    // A client cannot read a result set without columns; the statement ends with an error.
    if (_columns.empty()) throw not_supported("A result without any column");
    mysql::buffer packet;
    packet.store_lenenc_int(_columns.size());
    _buffer->store_packet(packet);
}

void response::store_column_definitions() {
    for (const auto& col : _columns) {
        mysql::buffer packet;
        // A virtual call: a subclass can extend the payload before it is wrapped as a packet.
        store_column_definition(packet, col);
        _buffer->store_packet(packet);
    }
}

void response::store_element(mysql::buffer& buffer, const bsoncxx::document::element& ele) {
    // The text depends on the value alone; no column's scale or date digits apply.
    const auto text = value_text(ele);
    if (text)
        buffer.store_lenenc_str(*text);
    else
        buffer.store_null();
}

}  // namespace response
}  // namespace tarnelsql
