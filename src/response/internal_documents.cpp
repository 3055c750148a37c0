#include "response/internal_documents.h"

#include <stdexcept>

namespace tarnelsql {
namespace response {

internal_documents::internal_documents(session& s, documents_t&& documents)
    : query(s), _documents(std::move(documents)) {}

void internal_documents::prepare_response_structure() {
    if (_documents.empty()) throw std::logic_error("Empty result for internal documents");
    add_columns_from(_documents.front().view(), "dual");
}

void internal_documents::build_response() {
    prepare_response_structure();
    store_column_count();
    store_column_definitions();
    _buffer->store_eof();
    for (const auto& doc : _documents) store_row(doc.view());
    _buffer->store_eof();
}

}  // namespace response
}  // namespace tarnelsql
