// How a gateway statement is answered: inside the gateway, with the empty answer, or by an
// aggregation on the backend; decided by the kind of the parsed statement.
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "sql_class.h"
#include "sql_lex.h"

#include <sstream>

#include "check.h"
#include "exception.h"
#include "log.h"
#include "mongocxx/cursor.h"
#include "mongocxx/exception.h"
#include "query/query.h"
#include "response/cursor_source.h"
#include "response/cursored.h"
#include "response/defaults_source.h"
#include "response/internal_documents.h"
#include "response/fixed_results.h"
#include "response/simple.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/password_mask.h"
#include "utils/text.h"

namespace tarnelsql::query {

std::string query::kind_text() const {
    std::ostringstream out;
    out << "0x" << std::hex << static_cast<unsigned>(_lex.sql_command);
    return out.str();
}

response::pointer query::get_response() {
    QL_CHECK(engine_bound_here(), "statement answered away from its parse");
    try {
        response::documents_t documents = try_internal();
        if (!documents.empty()) return std::make_unique<response::internal_documents>(_session, std::move(documents));
        if (_tree._limit && *_tree._limit == 0) return empty();
        if (is_mysql_schema()) return empty();
        switch (_lex.sql_command) {
            case SQLCOM_SET_OPTION: return set_option();
            case SQLCOM_CHANGE_DB: {
                const LEX_CSTRING& db = _lex.first_select_lex()->db;
                _session.use(db.str ? std::string(db.str, db.length) : std::string());
                return ok();
            }
            // Nothing is ever written inside a transaction here.
            case SQLCOM_BEGIN:
            case SQLCOM_COMMIT:
            case SQLCOM_ROLLBACK: return ok();
            case SQLCOM_KILL: kill(); return ok();
            case SQLCOM_SHOW_WARNS: return std::make_unique<response::warnings>(_session);
            case SQLCOM_CREATE_USER: create_user(); return ok();
            case SQLCOM_SHOW_KEYS:
            case SQLCOM_SHOW_VARIABLES:
            case SQLCOM_SHOW_STATUS:
            case SQLCOM_SHOW_TRIGGERS:
            case SQLCOM_SHOW_STORAGE_ENGINES:
            case SQLCOM_SHOW_STATUS_PROC:
            case SQLCOM_SHOW_STATUS_FUNC:
            case SQLCOM_SHOW_PLUGINS:
            case SQLCOM_SHOW_EVENTS: return empty();
            case SQLCOM_INSERT_SELECT: {
                // The pipeline ends in "$out" and returns no row; reading the cursor to its end
                // runs it. The backend does not say how many rows it appended.
                mongocxx::cursor cursor = get_cursor();
                for (auto it = cursor.begin(); it != cursor.end(); ++it) {
                }
                return ok();
            }
            default: {
                // The source starts the cursor: the backend answers the aggregation here.
                std::unique_ptr<response::document_source> source =
                    std::make_unique<response::cursor_source>(get_cursor());
                auto defaults = _lex.sql_command == SQLCOM_SELECT ? default_row() : std::nullopt;
                if (defaults)
                    source = std::make_unique<response::defaults_source>(std::move(source), std::move(*defaults));
                return std::make_unique<response::cursored>(_session, std::move(source));
            }
        }
    } catch (const mongocxx::exception& e) {
        _session.backend_failed(e);
        return std::make_unique<response::error>(_session, e);
    }
}

response::documents_t query::try_internal() {
    response::documents_t documents;
    bsoncxx::document::value single = try_single_document();
    if (!single.view().empty()) {
        documents.push_back(std::move(single));
        return documents;
    }
    switch (_lex.sql_command) {
        case SQLCOM_SHOW_KEYS:
            // Only a table the catalogue knows has (no) keys.
            _session.schema()->ensure_collection(_session.database_name(), get_schema_table());
            break;
        case SQLCOM_SHOW_VARIABLES: show_variables(documents); break;
        case SQLCOM_SHOW_STATUS: show_status(documents); break;
        case SQLCOM_SHOW_PROCESSLIST: show_processlist(documents); break;
        case SQLCOM_SHOW_CREATE: show_create_table(documents); break;
        case SQLCOM_SHOW_COLLATIONS: show_collations(documents); break;
        default: break;
    }
    return documents;
}

mongocxx::cursor query::get_cursor() {
    switch (_lex.sql_command) {
        case SQLCOM_SELECT:
        case SQLCOM_SHOW_DATABASES:
        case SQLCOM_SHOW_TABLES:
        case SQLCOM_SHOW_FIELDS:
        case SQLCOM_SHOW_TABLE_STATUS: return aggregate();
        case SQLCOM_INSERT_SELECT:
            LOG(INFO) << "Insert from " << collection_text(get_read_collection()) << " to "
                      << collection_text(get_write_collection());
            return aggregate();
        case SQLCOM_SHOW_STATUS:
            LOG(ERROR) << "SHOW STATUS should be handled internally, not here";
            throw unknown_command("SHOW STATUS");
        case SQLCOM_SHOW_PROCESSLIST:
            LOG(ERROR) << "SHOW PROCESSLIST should be handled internally, not here";
            throw unknown_command("SHOW PROCESSLIST");
        case SQLCOM_SHOW_CREATE:
            LOG(ERROR) << "SHOW CREATE TABLE should be handled internally, not here";
            throw unknown_command("SHOW CREATE TABLE");
        case SQLCOM_END:
            LOG(ERROR) << "Error parsing query " << utils::log_text(utils::mask_passwords(_sql));
            throw unknown_command(utils::mask_passwords(_sql));
        default: {
            // CREATE TABLE ... SELECT too: it would answer the SELECT's rows and create nothing.
            const std::string kind = kind_text();
            LOG(ERROR) << "Query " << utils::log_text(utils::mask_passwords(_sql)) << " parsed as command code " << kind
                       << ": not supported";
            throw unknown_command(kind);
        }
    }
}

bool query::engine_bound_here() const { return _parser.is_current(); }

}  // namespace tarnelsql::query
