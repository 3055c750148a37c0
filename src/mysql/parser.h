#pragma once
// One statement's parse on the embedded engine, done on the calling thread's embedded
// connection and thread context (mysql/thread_context.h), which the thread reuses from
// statement to statement. The parsed statement stays readable on that thread until the thread
// parses its next statement or the parser is destroyed, whichever comes first.
#include <cstdint>
#include <string>

class THD;
struct LEX;

namespace tarnelsql::mysql {

class thread_context;

class parser {
public:
    // A statement whose current database is `db` (a database the engine need not know).
    explicit parser(std::string db);
    // Ends the statement when it is still the one its thread's context holds.
    ~parser();
    parser(const parser&) = delete;
    parser& operator=(const parser&) = delete;

    // Parses one statement on the calling thread's context; throws parse_error when it does
    // not parse. A further call parses anew.
    LEX* get_lex(const std::string& sql);
    // The thread context holding the parse; null when the parse is not readable here.
    THD* get_thd() const;
    // Whether the parse is the one the calling thread's context holds, so it may be read.
    bool is_current() const;

private:
    std::string _db;
    thread_context* _context = nullptr;
    std::uint64_t _statement = 0;
};

}  // namespace tarnelsql::mysql
