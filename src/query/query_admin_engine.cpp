// CREATE USER and the one-row answer made inside the gateway: EXPLAIN.
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "sql_class.h"
#include "sql_lex.h"
#include "structs.h"

#include "bsoncxx/builder.h"
#include "exception.h"
#include "log.h"
#include "mysql/engine_text.h"
#include "query/query.h"
#include "session.h"
#include "utils/text.h"

namespace tarnelsql::query {

using bsoncxx::builder::basic::kvp;

namespace {

using tarnelsql::mysql::text;

}  // namespace

void query::create_user() {
    if (_lex.users_list.is_empty()) return;
    // Only the first user would be created while the answer said OK for all of them.
    if (_lex.users_list.elements > 1) throw not_supported("CREATE USER with more than one user");
    const LEX_USER* user = _lex.users_list.head();
    const USER_AUTH* auth = user->auth;
    // The text of IDENTIFIED BY PASSWORD is the password of both logins. A clear-text
    // password, an authentication plugin, or no password at all (a credential anyone can
    // compute) is refused before anything is created.
    if (!auth || auth->pwtext.length || auth->plugin.length || !auth->auth_str.length || auth->next) {
        throw hash_not_allowed();
    }
    const std::string name = text(user->user);
    const std::string host = text(user->host);
    LOG(INFO) << "Creating user " << utils::log_text(name, utils::log_name_limit);
    const auto existing = _lex.create_info.or_replace()      ? session::existing_user::replace
                          : _lex.create_info.if_not_exists() ? session::existing_user::keep
                                                             : session::existing_user::refuse;
    if (!_session.create_user(name, text(auth->auth_str), host, existing))
        _session._notes.push_back({"Note", 1973, "Can't create user '" + name + "'@'" + host + "'; it already exists"});
}

bsoncxx::document::value query::try_single_document() {
    bsoncxx::builder::basic::document answer;
    if (_lex.describe) {
        build_pipeline();
        answer.append(kvp("Collection", get_read_collection().full_name()), kvp("Pipeline", to_string()));
    }
    return answer.extract();
}

}  // namespace tarnelsql::query
