#pragma once
// A document source that answers one stand-in document when the source it wraps has none:
// an aggregate over no rows is one row in SQL, while the backend's grouping emits nothing.
#include <memory>
#include <optional>

#include "bsoncxx/document.h"
#include "response/document_source.h"

namespace tarnelsql {
namespace response {

class defaults_source final : public document_source {
public:
    defaults_source(std::unique_ptr<document_source> source, bsoncxx::document::value defaults)
        : _source(std::move(source)), _defaults(std::move(defaults)) {}

    // The wrapped source's documents; `defaults` once when the first call finds none. Without
    // a source (null), `defaults` alone.
    std::optional<bsoncxx::document::view> next() override;

private:
    std::unique_ptr<document_source> _source;
    bsoncxx::document::value _defaults;
    bool _started = false;
};

}  // namespace response
}  // namespace tarnelsql
