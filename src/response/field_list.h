#pragma once
// The answer to COM_FIELD_LIST: the definitions of a table's columns from the catalogue.
#include <string>

#include "response/response.h"

namespace tarnelsql {
namespace response {

class field_list final : public response {
public:
    // `wild` is logged but selects nothing: every column is listed.
    field_list(session& s, std::string table, std::string wild);
    void build_response() override;
    // Each definition carries the "no default value" marker.
    void store_column_definition(mysql::buffer& buf, const column_definition& col) const override;
    void prepare_response_structure();

private:
    std::string _table;
    std::string _wild;
};

}  // namespace response
}  // namespace tarnelsql
