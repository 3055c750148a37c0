#pragma once
// Where a streamed result takes its documents from: the backend cursor of a statement, or a
// stand-in in tests.
#include <optional>

#include "bsoncxx/document.h"

namespace tarnelsql {
namespace response {

class document_source {
public:
    virtual ~document_source() = default;
    // The next document, valid until the following call; nothing once the source is
    // exhausted. A backend failure raises mongocxx::exception.
    virtual std::optional<bsoncxx::document::view> next() = 0;
};

}  // namespace response
}  // namespace tarnelsql
