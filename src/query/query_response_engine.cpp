// How a gateway statement is answered: inside the gateway, with the empty answer, or by an
// aggregation on the backend; decided by the kind of the parsed statement.
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "sql_class.h"
#include "sql_lex.h"

#include <sstream>

#include "bsoncxx/builder.h"
#include "check.h"
#include "exception.h"
#include "log.h"
#include "mongocxx/cursor.h"
#include "mongocxx/exception.h"
#include "mysql/engine_text.h"
#include "query/query.h"
#include "query/show_filter.h"
#include "response/cursor_source.h"
#include "response/cursored.h"
#include "response/defaults_source.h"
#include "response/fixed_results.h"
#include "response/internal_documents.h"
#include "response/simple.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/secret_mask.h"
#include "utils/text.h"

namespace tarnelsql::query {

using bsoncxx::builder::basic::kvp;

std::string query::kind_text() const {
    std::ostringstream out;
    out << "0x" << std::hex << static_cast<unsigned>(_lex.sql_command);
    return out.str();
}

const statement_kind& query::kind() const { return statement_kind_of(_lex.sql_command); }

response::pointer query::get_response() {
    QL_CHECK(engine_bound_here(), "statement answered away from its parse");
    // The notes of the statement before stay for SHOW WARNINGS to list.
    if (kind().form != answer_form::warnings) _session._notes.clear();
    try {
        response::documents_t documents = try_internal();
        if (!documents.empty()) return std::make_unique<response::internal_documents>(_session, std::move(documents));
        if (_tree._limit && *_tree._limit == 0) return empty();
        if (is_mysql_schema()) return empty();
        if (kind().form == answer_form::aggregation && _lex.sql_command == SQLCOM_SELECT && !is_union() && is_dual()) {
            // Values known here need no backend: the row stands whatever the current database.
            if (auto row = constant_row()) {
                build_pipeline();  // the result's columns are described from it
                return std::make_unique<response::cursored>(
                    _session, std::make_unique<response::defaults_source>(nullptr, std::move(*row)));
            }
            // Computed values are computed on a document of the current database's
            // information schema: without a database there is none.
            if (!_session.database_selected()) throw no_database_selected();
        }
        switch (kind().form) {
            case answer_form::set_option: return set_option();
            case answer_form::change_db: {
                _session.use(mysql::text(_lex.first_select_lex()->db));
                return ok();
            }
            case answer_form::ok: return ok();
            case answer_form::warnings: {
                if (_session._notes.empty()) return std::make_unique<response::warnings>(_session);
                response::documents_t notes;
                for (const auto& n : _session._notes) {
                    notes.push_back(bsoncxx::builder::basic::make_document(
                        kvp("Level", n.level), kvp("Code", static_cast<std::int32_t>(n.code)),
                        kvp("Message", n.message)));
                }
                return std::make_unique<response::internal_documents>(_session, std::move(notes));
            }
            case answer_form::create_user: create_user(); return ok();
            case answer_form::empty: return empty();
            case answer_form::appended: {
                // The pipeline ends in "$out" and returns no row; reading the cursor to its end
                // runs it. The backend does not say how many rows it appended.
                mongocxx::cursor cursor = get_cursor();
                for (auto it = cursor.begin(); it != cursor.end(); ++it) {
                }
                return ok();
            }
            case answer_form::aggregation:
            case answer_form::refused:
            case answer_form::unparsed: break;
        }
        // The source starts the cursor: the backend answers the aggregation here (get_cursor
        // refuses the kinds that do not run as one).
        std::unique_ptr<response::document_source> source = std::make_unique<response::cursor_source>(get_cursor());
        auto defaults = _lex.sql_command == SQLCOM_SELECT ? default_row() : std::nullopt;
        if (defaults) source = std::make_unique<response::defaults_source>(std::move(source), std::move(*defaults));
        return std::make_unique<response::cursored>(_session, std::move(source));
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
    switch (kind().internal) {
        case internal_answer::known_table:
            // Only a table the catalogue knows is asked for its keys.
            _session.schema()->ensure_collection(_session.database_name(), get_schema_table());
            break;
        case internal_answer::show_databases: show_databases(documents); break;
        case internal_answer::show_variables: show_variables(documents); break;
        case internal_answer::show_status: show_status(documents); break;
        case internal_answer::show_processlist: show_processlist(documents); break;
        case internal_answer::show_create_table: show_create_table(documents); break;
        case internal_answer::show_collations: show_collations(documents); break;
        case internal_answer::none: break;
    }
    switch (kind().internal) {
        case internal_answer::show_databases:
        case internal_answer::show_variables:
        case internal_answer::show_status:
        case internal_answer::show_collations: {
            const std::optional<std::string> like =
                _lex.wild ? std::optional<std::string>(std::string(_lex.wild->ptr(), _lex.wild->length()))
                          : std::nullopt;
            filter_shown_rows(documents, like ? &*like : nullptr, _lex.first_select_lex()->where);
            break;
        }
        default: break;
    }
    return documents;
}

mongocxx::cursor query::get_cursor() {
    const statement_kind& entry = kind();
    if (entry.translatable()) {
        if (entry.form == answer_form::appended) {
            LOG(INFO) << "Insert from " << collection_text(get_read_collection()) << " to "
                      << collection_text(get_write_collection());
        }
        return aggregate();
    }
    if (entry.form == answer_form::unparsed) {
        LOG(ERROR) << "Error parsing query " << utils::log_statement(_sql);
        throw unknown_command(utils::mask_passwords(_sql));
    }
    if (entry.form == answer_form::refused && entry.name) throw not_supported(entry.name);
    if (entry.name) {
        LOG(ERROR) << entry.name << " should be handled internally, not here";
        throw unknown_command(entry.name);
    }
    const std::string number = kind_text();
    LOG(ERROR) << "Query " << utils::log_statement(_sql) << " parsed as command code " << number << ": not supported";
    throw unknown_command(number);
}

bool query::engine_bound_here() const { return _parser.is_current(); }

}  // namespace tarnelsql::query
