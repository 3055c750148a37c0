#pragma once
// A document source over documents held in memory that can fail like a backend cursor, and
// a streamed result whose columns the test names.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mongocxx/exception.h"
#include "response/cursored.h"
#include "response/internal_documents.h"

namespace tarnelsql::testing {

class fake_cursor : public response::document_source {
public:
    // Raises a driver error instead of the document at `fail_at`.
    explicit fake_cursor(response::documents_t documents, std::optional<std::size_t> fail_at = std::nullopt)
        : _documents(std::move(documents)), _fail_at(fail_at) {}

    std::optional<bsoncxx::document::view> next() override {
        if (_fail_at && _next == *_fail_at)
            throw mongocxx::exception(mongocxx::error_code::k_server_error, "cursor lost");
        if (_next >= _documents.size()) return std::nullopt;
        return _documents[_next++].view();
    }

private:
    response::documents_t _documents;
    std::optional<std::size_t> _fail_at;
    std::size_t _next = 0;
};

struct column_spec {
    std::string name;
    std::string projected_name;
    bsoncxx::type btype;
};

// Stands in for a statement's select list.
class listed_columns : public response::cursored {
public:
    listed_columns(session& s, std::unique_ptr<tarnelsql::response::document_source> source,
                   std::vector<column_spec> columns)
        : cursored(s, std::move(source)), _specs(std::move(columns)) {}

    void prepare_response_structure() override {
        for (const auto& c : _specs) add_column(c.name, c.projected_name, c.btype, "t");
    }

private:
    std::vector<column_spec> _specs;
};

}  // namespace tarnelsql::testing
