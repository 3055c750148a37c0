#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "sql_class.h"
#include "sql_lex.h"
#include "sql_parse.h"
#include <mysql.h>

#include <cctype>
#include <new>
#include <stdexcept>

#include "exception.h"
#include "log.h"
#include "mysql/parser.h"
#include "utils/password_mask.h"
#include "utils/text.h"

// The engine's binary and the headers we compile against must agree on these layouts.
static_assert(MYSQL_VERSION_ID == 101118, "headers/binary version");
static_assert(sizeof(THD) == 0x6230, "THD layout differs from libmariadbd");
static_assert(sizeof(SELECT_LEX) == 0x4b8 && sizeof(SELECT_LEX_UNIT) == 0x840, "SELECT_LEX layout");
static_assert(sizeof(TABLE_LIST) == 0x720, "TABLE_LIST layout");

namespace tarnelsql::mysql {

parser::parser(std::string db) : _db(std::move(db)) {
    _mysql = mysql_init(nullptr);
    if (!_mysql) throw std::bad_alloc();
    mysql_options(_mysql, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    // The engine's default would be latin1; statement texts are UTF-8.
    mysql_options(_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
}

parser::~parser() {
    end_statement();
    // Closing frees the thread context made by the connect.
    mysql_close(_mysql);
    set_current_thd(nullptr);
}

unsigned long parser::get_client_flag() const {
    unsigned long flags = _mysql->options.client_flag;
    flags &= ~(CLIENT_COMPRESS | CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS | CLIENT_PLUGIN_AUTH);
    flags |= CLIENT_LONG_PASSWORD | CLIENT_LONG_FLAG | CLIENT_PROTOCOL_41 | CLIENT_TRANSACTIONS |
             CLIENT_SECURE_CONNECTION | CLIENT_CONNECT_ATTRS | CLIENT_PLUGIN_AUTH_LENENC_CLIENT_DATA;
    if (_mysql->options.db) flags |= CLIENT_CONNECT_WITH_DB;
    return flags;
}

LEX* parser::get_lex(const std::string& sql) {
    parse(sql);
    return _thd->lex;
}

void parser::prepare(const std::string& sql) {
    end_statement();
    if (!_thd) {
        // No database at connect time: the engine would want a directory for it. The current
        // database is set on the thread context below, which is all the parser reads.
        if (!mysql_real_connect(_mysql, nullptr, nullptr, nullptr, nullptr, 0, nullptr, get_client_flag())) {
            throw std::runtime_error(std::string("Cannot open an embedded connection: ") + mysql_error(_mysql));
        }
        _thd = static_cast<THD*>(_mysql->thd);
    }
    make_current();
    if (alloc_query(_thd, sql.data(), sql.size())) throw std::bad_alloc();
}

void parser::parse(const std::string& sql) {
    LOG(DEBUG) << utils::mask_passwords(utils::oneline(sql)) << ";";
    prepare(sql);
    _parsed = true;

    Parser_state state;
    if (state.init(_thd, _thd->query(), _thd->query_length())) throw std::bad_alloc();
    state.m_lip.stmt_prepare_mode = false;
    state.m_lip.multi_statements = false;
    lex_start(_thd);
    _thd->reset_for_next_command();
    // No name: no current database, so an unqualified table is refused as MySQL refuses it.
    const LEX_CSTRING db{_db.empty() ? nullptr : _db.c_str(), _db.length()};
    if (_thd->set_db(&db)) throw std::bad_alloc();

    if (parse_sql(_thd, &state, nullptr, false) || _thd->is_error()) {
        if (_thd->is_error() && _thd->get_stmt_da()->sql_errno() == ER_NO_DB_ERROR) throw no_database_selected();
        LOG(WARNING) << "Failed to create parse tree for " << utils::mask_passwords(sql);
        throw parse_error(utils::mask_passwords(sql));
    }
}

void parser::make_current() {
    // Another parser on this thread may have made its thread context the current one. Only then
    // bind ours: binding reads the stack bounds, which on the main thread means reading
    // /proc/self/maps.
    if (current_thd != _thd) _thd->store_globals();
}

void parser::end_statement() {
    if (!_parsed) return;
    _parsed = false;
    make_current();
    _thd->end_statement();
    _thd->cleanup_after_query();
    _thd->clear_error();
    free_root(_thd->mem_root, MYF(MY_KEEP_PREALLOC));
    _thd->reset_globals();
}

}  // namespace tarnelsql::mysql
