#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "sql_class.h"
#include "sql_lex.h"

#include "mysql/parser.h"
#include "mysql/thread_context.h"

// The engine's binary and the headers we compile against must agree on these layouts.
static_assert(MYSQL_VERSION_ID == 101118, "headers/binary version");
static_assert(sizeof(THD) == 0x6230, "THD layout differs from libmariadbd");
static_assert(sizeof(SELECT_LEX) == 0x4b8 && sizeof(SELECT_LEX_UNIT) == 0x840, "SELECT_LEX layout");
static_assert(sizeof(TABLE_LIST) == 0x720, "TABLE_LIST layout");

namespace tarnelsql::mysql {

parser::parser(std::string db) : _db(std::move(db)) {}

parser::~parser() {
    if (is_current()) _context->end_statement();
}

LEX* parser::get_lex(const std::string& sql) {
    thread_context& context = thread_context::of_this_thread();
    _context = &context;
    _statement = 0;
    _statement = context.parse(sql, _db);
    return context.thd()->lex;
}

THD* parser::get_thd() const { return is_current() ? _context->thd() : nullptr; }

bool parser::is_current() const {
    // Compared before it is read: the context of a thread that has ended is gone.
    return _statement != 0 && _context == thread_context::find_on_this_thread() && _context->holds(_statement);
}

}  // namespace tarnelsql::mysql
