#pragma once
// A backend cursor as the document source of a streamed result.
#include "mongocxx/cursor.h"
#include "response/document_source.h"

namespace tarnelsql {
namespace response {

class cursor_source final : public document_source {
public:
    explicit cursor_source(mongocxx::cursor cursor) : _cursor(std::move(cursor)), _position(_cursor.begin()) {}

    // The cursor's current document, then the following ones; the view stays valid until the
    // next call, which moves the cursor on.
    std::optional<bsoncxx::document::view> next() override;

private:
    mongocxx::cursor _cursor;
    mongocxx::cursor::iterator _position;
    bool _started = false;
};

}  // namespace response
}  // namespace tarnelsql
