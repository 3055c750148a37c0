#include "query_execution.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <cctype>

#include "exception.h"
#include "response/simple.h"
#include "session.h"

namespace tarnelsql {

namespace {

// The database of "USE name" (name optionally quoted in backticks, an optional final ";"),
// or the empty text for any other statement.
std::string use_target(std::string sql) {
    boost::algorithm::trim(sql);
    if (!sql.empty() && sql.back() == ';') sql.pop_back();
    boost::algorithm::trim(sql);
    if (sql.size() < 5 || !boost::algorithm::istarts_with(sql, "use") ||
        !std::isspace(static_cast<unsigned char>(sql[3])))
        return {};
    std::string name = boost::algorithm::trim_copy(sql.substr(4));
    if (name.size() >= 2 && name.front() == '`' && name.back() == '`') return name.substr(1, name.size() - 2);
    for (char c : name) {
        if (std::isspace(static_cast<unsigned char>(c))) return {};
    }
    return name;
}

}  // namespace

// Statements are answered here as the statement layer takes them over; until then only USE.
response::pointer execute_query(session& s, const std::string& sql) {
    const std::string db = use_target(sql);
    if (db.empty()) throw not_supported("Statement execution");
    s.use(db);
    return std::make_unique<response::ok>(s);
}

}  // namespace tarnelsql
