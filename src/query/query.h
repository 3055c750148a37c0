#pragma once
// One SQL statement on its way from text to aggregation pipelines.
#include <string>

#include "mysql/parser.h"

struct LEX;

namespace tarnelsql {
class session;
}

namespace tarnelsql::query {

class query {
public:
    // Parses `sql` on its own engine connection; throws parse_error when it does not parse.
    query(session& session, const std::string& sql, bool build);

    query(const query&) = delete;
    query& operator=(const query&) = delete;

    std::string to_string() const;
    std::string get_sql() const { return _sql; }

private:
    session& _session;
    std::string _sql;
    mysql::parser _parser;
    LEX& _lex;
};

}  // namespace tarnelsql::query
