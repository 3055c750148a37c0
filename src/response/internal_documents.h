#pragma once
// A result the gateway made itself (SHOW answers, the version comment, EXPLAIN): every row
// in one chunk, the columns taken from the first document.
#include <vector>

#include "bsoncxx/document.h"
#include "response/query.h"

namespace tarnelsql {
namespace response {

using documents_t = std::vector<bsoncxx::document::value>;

class internal_documents final : public query {
public:
    // Made only with at least one document.
    internal_documents(session& s, documents_t&& documents);

    // One column per element of the first document, named and read by its key, table "dual".
    void prepare_response_structure() override;
    void build_response() override;

private:
    documents_t _documents;
};

}  // namespace response
}  // namespace tarnelsql
