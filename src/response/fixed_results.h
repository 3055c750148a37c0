#pragma once
// Result sets without rows that answer fixed questions.
#include <string>
#include <utility>
#include <vector>

#include "response/response.h"

namespace tarnelsql {
namespace response {

// The columns a statement would answer, and no rows. Without any, one text column "Name".
class empty final : public response {
public:
    using column_list = std::vector<std::pair<std::string, bsoncxx::type>>;
    explicit empty(session& s, column_list columns = {}) : response(s), _wanted(std::move(columns)) {}
    void build_response() override;

private:
    column_list _wanted;
};

// The columns of SHOW WARNINGS (Level, Code, Message) and no rows: there never are any.
class warnings final : public response {
public:
    explicit warnings(session& s) : response(s) {}
    void build_response() override;
};

}  // namespace response
}  // namespace tarnelsql
