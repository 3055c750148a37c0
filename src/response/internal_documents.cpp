/*
 * Sends documents already held in memory as one complete result set, finished after a single
 * build.
 */
#include "response/internal_documents.h"

#include "check.h"

namespace tarnelsql {
namespace response {

internal_documents::internal_documents(session& s, documents_t&& documents)
    : query(s), _documents(std::move(documents)) {}

void internal_documents::prepare_response_structure() {
    QL_CHECK(!_documents.empty(), "Empty result for internal documents");
    add_columns_from(_documents.front().view(), "dual");
}

void internal_documents::build_response() {
    prepare_response_structure();
    store_column_count();
    store_column_definitions();
    _buffer->store_eof();
    // The first document has fixed the columns: a key that appears only in a later one is not
    // sent, and one missing there becomes NULL.
    for (const auto& doc : _documents) store_row(doc.view());
    _buffer->store_eof();
}

}  // namespace response
}  // namespace tarnelsql
