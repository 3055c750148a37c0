#pragma once
// The answer to one client command. The session asks it for one chunk at a time: the
// response writes packets into its buffer, the session queues that buffer for writing and
// calls clear(), and asks again while done() is false. The sequence numbers run on from
// chunk to chunk.
#include <cstddef>
#include <memory>
#include <string>

#include "bsoncxx/document.h"
#include "bsoncxx/element.h"
#include "bsoncxx/types.h"
#include "mysql/buffer.h"
#include "response/column_definition.h"

namespace tarnelsql {

class session;

namespace response {

class response {
public:
    using pointer = std::unique_ptr<response>;

    // A streamed result ends its chunk once the buffer holds this many bytes.
    static constexpr std::size_t buffered_size = 65536;

    explicit response(session& s);
    virtual ~response() = default;

    response(const response&) = delete;
    response& operator=(const response&) = delete;

    // Writes the next chunk into the buffer.
    virtual void build_response() = 0;
    // The payload of one column-definition packet.
    virtual void store_column_definition(mysql::buffer& buf, const column_definition& col) const;

    // The first packet answers `request` with the sequence number after its own.
    void reply_to(const mysql::buffer::pointer& request);
    mysql::buffer::pointer get_buffer() const { return _buffer; }
    // The next chunk goes into a fresh buffer; the filled one stays with its holder.
    void clear();
    bool done() const { return _done; }
    const columns_t& columns() const { return _columns; }

    // Appends a column of the session's current database.
    void add_column(const std::string& display_name, const std::string& projected_name, bsoncxx::type btype,
                    const std::string& table_name);
    // The column named and read by the element's key, of the element's type.
    void add_column(const bsoncxx::document::element& ele, const std::string& table_name);
    // One column per element of `view`, in order.
    void add_columns_from(bsoncxx::document::view view, const std::string& table_name);
    // The catalogue's columns of a table of the current database, by name; columns of a type
    // without a column description are left out. unknown_table for a table it does not know.
    void add_all_columns_from(const std::string& collection);

    // A result set always has a column: not_supported when there is none.
    void store_column_count();
    void store_column_definitions();
    // The value's text as a length-encoded string, or the NULL marker.
    static void store_element(mysql::buffer& buffer, const bsoncxx::document::element& ele);

protected:
    session& _session;
    mysql::buffer::pointer _buffer;
    bool _done = true;
    columns_t _columns;
};

using pointer = response::pointer;

}  // namespace response
}  // namespace tarnelsql
