#pragma once
// Base of the answers that carry rows: the columns of the result, and one row per document.
#include "bsoncxx/document.h"
#include "response/response.h"

namespace tarnelsql {
namespace response {

class query : public response {
public:
    explicit query(session& s) : response(s) {}

    // Describes the result columns in _columns.
    virtual void prepare_response_structure();
    // One row packet: each column's value read from the document under its projected name,
    // NULL when the document lacks it or the column does not take its type.
    void store_row(bsoncxx::document::view view);
};

}  // namespace response
}  // namespace tarnelsql
