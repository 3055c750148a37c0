#pragma once
// The embedded connection and thread context of the calling thread. Every thread that parses
// keeps one, made at its first statement, bound to it once and ended with the thread: making
// and binding a context costs several times a parse (on the main thread, binding reads the
// stack bounds from /proc/self/maps). Between two statements the engine's own per-statement
// reset runs, so a statement sees the context as a fresh one would show it.
#include <cstdint>
#include <string>
#include <vector>

struct st_mysql;
class THD;

namespace tarnelsql::mysql {

class thread_context {
public:
    // The calling thread's context, made at the first call on the thread.
    static thread_context& of_this_thread();
    // The calling thread's context, or null when it has none.
    static thread_context* find_on_this_thread();
    // Ends the calling thread's context, if any: before the thread ends, and on the engine's
    // starting thread before the engine stops.
    static void end_on_this_thread();

    thread_context(const thread_context&) = delete;
    thread_context& operator=(const thread_context&) = delete;

    // Ends the previous statement and parses `sql` with `db` as the current database; throws
    // parse_error when it does not parse. Returns the statement's number, unique in the process.
    std::uint64_t parse(const std::string& sql, const std::string& db);
    // Frees what the current statement holds; nothing when it has already ended.
    void end_statement();
    // Whether the statement numbered `statement` is the one the context holds.
    bool holds(std::uint64_t statement) const { return _parsed && _statement == statement; }
    THD* thd() const { return _thd; }

private:
    thread_context();
    ~thread_context();
    unsigned long client_flag() const;
    void start_statement(const std::string& sql);

    st_mysql* _mysql = nullptr;
    THD* _thd = nullptr;
    std::uint64_t _statement = 0;
    bool _parsed = false;
    // The session counters of the connection as made, which every statement starts from.
    std::vector<unsigned char> _fresh_counters;

    friend struct thread_context_slot;
};

}  // namespace tarnelsql::mysql
