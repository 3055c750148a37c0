#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "mysqld.h"
#include "sql_class.h"
#include "sql_lex.h"
#include "sql_parse.h"
#include <mysql.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "exception.h"
#include "log.h"
#include "mysql/library.h"
#include "mysql/thread_context.h"
#include "utils/secret_mask.h"
#include "utils/text.h"

namespace tarnelsql::mysql {

// The calling thread's context. A thread that ends without library::end_thread still ends
// its context here, while the engine runs.
struct thread_context_slot {
    thread_context* context = nullptr;
    ~thread_context_slot() {
        if (context && library::initialized()) delete context;
    }
};

namespace {

thread_local thread_context_slot slot;
std::atomic<std::uint64_t> last_statement{0};

// The session counters a statement starts from; the memory counters after them keep running.
constexpr std::size_t statement_counters_size = offsetof(STATUS_VAR, last_cleared_system_status_var);

// Whether no byte of `text` has its top bit set, looked at a word of eight bytes at a time.
bool is_ascii(const std::string& text) {
    constexpr std::uint64_t top_bits = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & top_bits) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) & 0x80) return false;
    return true;
}

// The client character set of `thd`, the connection's collation kept.
void set_client_charset(THD* thd, CHARSET_INFO* charset) {
    thd->update_charset(charset, thd->variables.collation_connection);
}

// The name an engine message quotes last: "Not unique table/alias: 'a'b'" names a'b.
std::string quoted_name(const std::string& message) {
    const std::size_t open = message.find('\'');
    const std::size_t close = message.rfind('\'');
    if (open == std::string::npos || close <= open) return message;
    return message.substr(open + 1, close - open - 1);
}

}  // namespace

thread_context& thread_context::of_this_thread() {
    if (!slot.context) slot.context = new thread_context();
    return *slot.context;
}

thread_context* thread_context::find_on_this_thread() { return slot.context; }

void thread_context::end_on_this_thread() {
    delete slot.context;
    slot.context = nullptr;
}

thread_context::thread_context() {
    _mysql = mysql_init(nullptr);
    if (!_mysql) throw std::bad_alloc();
    mysql_options(_mysql, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    // The engine's default would be latin1; statement texts are UTF-8.
    mysql_options(_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // No database at connect time: the engine would want a directory for it. Each statement
    // sets its database on the thread context, which is all the parser reads.
    if (!mysql_real_connect(_mysql, nullptr, nullptr, nullptr, nullptr, 0, nullptr, client_flag())) {
        const std::string message = mysql_error(_mysql);
        mysql_close(_mysql);
        throw std::runtime_error("Cannot open an embedded connection: " + message);
    }
    _thd = static_cast<THD*>(_mysql->thd);
    if (current_thd != _thd) _thd->store_globals();
    _fresh_counters.assign(reinterpret_cast<const unsigned char*>(&_thd->status_var),
                           reinterpret_cast<const unsigned char*>(&_thd->status_var) + statement_counters_size);
}

thread_context::~thread_context() {
    end_statement();
    _thd->reset_globals();
    // Closing frees the thread context made by the connect.
    mysql_close(_mysql);
    set_current_thd(nullptr);
}

unsigned long thread_context::client_flag() const {
    unsigned long flags = _mysql->options.client_flag;
    flags &= ~(CLIENT_COMPRESS | CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS | CLIENT_PLUGIN_AUTH);
    flags |= CLIENT_LONG_PASSWORD | CLIENT_LONG_FLAG | CLIENT_PROTOCOL_41 | CLIENT_TRANSACTIONS |
             CLIENT_SECURE_CONNECTION | CLIENT_CONNECT_ATTRS | CLIENT_PLUGIN_AUTH_LENENC_CLIENT_DATA;
    if (_mysql->options.db) flags |= CLIENT_CONNECT_WITH_DB;
    return flags;
}

void thread_context::start_statement(const std::string& sql) {
    // Bound once; only something that bound another context on this thread makes this rebind.
    if (current_thd != _thd) _thd->store_globals();
    // What the engine's command loop does between two statements: a new query id (which also
    // drops the previous statement's warnings), the statement's start time, and the session
    // counters as a new connection has them.
    _thd->set_query_id(next_query_id());
    _thd->get_stmt_da()->clear_warning_info(_thd->query_id);
    _thd->set_time();
    std::memcpy(static_cast<void*>(&_thd->status_var), _fresh_counters.data(), statement_counters_size);
    if (alloc_query(_thd, sql.data(), sql.size())) throw std::bad_alloc();
}

std::uint64_t thread_context::parse(const std::string& sql, const std::string& db) {
    if (log::enabled(el::Level::Debug)) LOG(DEBUG) << utils::log_statement(sql) << ";";
    end_statement();
    _parsed = true;
    _statement = ++last_statement;
    start_statement(sql);

    Parser_state state;
    if (state.init(_thd, _thd->query(), _thd->query_length())) throw std::bad_alloc();
    state.m_lip.stmt_prepare_mode = false;
    state.m_lip.multi_statements = false;
    lex_start(_thd);
    _thd->reset_for_next_command();
    // No name: no current database, so an unqualified table is refused as MySQL refuses it.
    const bool same_db = db.empty()
                             ? !_thd->db.str
                             : _thd->db.str && db.compare(0, std::string::npos, _thd->db.str, _thd->db.length) == 0;
    if (!same_db) {
        const LEX_CSTRING name{db.empty() ? nullptr : db.c_str(), db.length()};
        if (_thd->set_db(&name)) throw std::bad_alloc();
    }

    // ASCII text reads the same in the engine's system character set as in any ASCII-based
    // one, and there the names the parser makes need no conversion from the connection's.
    // The connection's set is back before anything reads the parsed statement:
    // @@character_set_client answers from it.
    CHARSET_INFO* const client_charset = _thd->variables.character_set_client;
    const bool ascii = my_charset_is_ascii_based(client_charset) && is_ascii(sql);
    if (ascii) set_client_charset(_thd, system_charset_info);
    const bool refused = parse_sql(_thd, &state, nullptr, false) || _thd->is_error();
    if (ascii) set_client_charset(_thd, client_charset);
    if (refused) {
        if (_thd->is_error() && _thd->get_stmt_da()->sql_errno() == ER_NO_DB_ERROR) throw no_database_selected();
        if (_thd->is_error() && _thd->get_stmt_da()->sql_errno() == ER_EMPTY_QUERY) throw empty_query();
        if (_thd->is_error() && _thd->get_stmt_da()->sql_errno() == ER_UNKNOWN_SYSTEM_VARIABLE)
            throw unknown_system_variable(_thd->get_stmt_da()->message());
        if (_thd->is_error() && _thd->get_stmt_da()->sql_errno() == ER_NONUNIQ_TABLE)
            throw nonunique_table(quoted_name(_thd->get_stmt_da()->message()));
        LOG(WARNING) << "Failed to create parse tree for " << utils::log_statement(sql);
        throw parse_error(utils::mask_passwords(sql));
    }
    // The engine takes a statement of only comments for a statement that does nothing; it is
    // refused as one of no text at all is.
    if (_thd->lex->sql_command == SQLCOM_EMPTY_QUERY) throw empty_query();
    return _statement;
}

void thread_context::end_statement() {
    if (!_parsed) return;
    _parsed = false;
    _thd->end_statement();
    _thd->cleanup_after_query();
    _thd->clear_error();
    free_root(_thd->mem_root, MYF(MY_KEEP_PREALLOC));
}

}  // namespace tarnelsql::mysql
