/*
 * Only the very first call can fall back to the defaults, so a source that runs dry later simply
 * ends.
 */
#include "response/defaults_source.h"

namespace tarnelsql {
namespace response {

std::optional<bsoncxx::document::view> defaults_source::next() {
    std::optional<bsoncxx::document::view> document = _source ? _source->next() : std::nullopt;
    const bool first = !_started;
    _started = true;
    if (!document && first) return _defaults.view();
    return document;
}

}  // namespace response
}  // namespace tarnelsql
