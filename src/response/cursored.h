#pragma once
// A result streamed from a document source in chunks of about buffered_size bytes, so that
// a large result never sits in memory at once.
#include <memory>
#include <optional>

#include "response/document_source.h"
#include "response/query.h"

namespace tarnelsql {
namespace response {

class cursored : public query {
public:
    cursored(session& s, std::unique_ptr<document_source> source);

    // First chunk: column count, definitions and EOF, then rows; each chunk takes rows until
    // the buffer reaches buffered_size; the last ends with EOF, or with ERR after a backend
    // failure, and sets done().
    void build_response() override;

private:
    // The document the next row is made of; fetched ahead, so that a chunk knows whether it
    // is the last.
    const std::optional<bsoncxx::document::view>& current();
    void advance();

    std::unique_ptr<document_source> _source;
    std::optional<bsoncxx::document::view> _current;
    bool _fetched = false;
    bool _first = true;
};

}  // namespace response
}  // namespace tarnelsql
