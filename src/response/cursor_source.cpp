/*
 * Walks a driver cursor lazily: the first call yields begin()'s document, later calls advance
 * first until the end.
 */
#include "response/cursor_source.h"

namespace tarnelsql {
namespace response {

std::optional<bsoncxx::document::view> cursor_source::next() {
    if (_started && _position != _cursor.end()) ++_position;
    _started = true;
    if (_position == _cursor.end()) return std::nullopt;
    return *_position;
}

}  // namespace response
}  // namespace tarnelsql
