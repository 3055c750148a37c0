#pragma once
// Result sets without rows that answer fixed questions.
#include "response/response.h"

namespace tarnelsql {
namespace response {

// One text column "Name" and no rows.
class empty final : public response {
public:
    explicit empty(session& s) : response(s) {}
    void build_response() override;
};

// The columns of SHOW WARNINGS (Level, Code, Message) and no rows: there never are any.
class warnings final : public response {
public:
    explicit warnings(session& s) : response(s) {}
    void build_response() override;
};

}  // namespace response
}  // namespace tarnelsql
