#include "response/cursored.h"

#include "log.h"
#include "mongocxx/exception.h"
#include "response/simple.h"
#include "session.h"

namespace tarnelsql {
namespace response {

cursored::cursored(session& s, std::unique_ptr<document_source> source) : query(s), _source(std::move(source)) {
    _done = false;
}

const std::optional<bsoncxx::document::view>& cursored::current() {
    if (!_fetched) {
        _current = _source->next();
        _fetched = true;
    }
    return _current;
}

void cursored::advance() { _fetched = false; }

void cursored::build_response() {
    if (_first) {
        _first = false;
        prepare_response_structure();
        store_column_count();
        store_column_definitions();
        _buffer->store_eof();
    }

    std::size_t rows = 0;
    try {
        // The size is tested before each row: a chunk passes buffered_size by at most one
        // row and the closing packet.
        while (current() && _buffer->size() < buffered_size) {
            store_row(*_current);
            ++rows;
            advance();
        }
        _done = !current();
        if (_done) _buffer->store_eof();
    } catch (const mongocxx::exception& e) {
        // The rows already in the buffer stay; the result ends with the error.
        _session.backend_failed(e);
        const driver_error err(e);
        _buffer->store_err(static_cast<uint16_t>(err.code & 0xFFFF), err.state, err.message);
        _done = true;
    }
    LOG(DEBUG) << "Sending buffer with " << rows << " rows, " << _buffer->size() << " bytes) [" << (_done ? "no " : "")
               << "more available]";
}

}  // namespace response
}  // namespace tarnelsql
