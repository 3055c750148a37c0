#pragma once
// Internal invariants: conditions the code itself guarantees, never ones that input can break.
// A failed check reads "Check failed: [" + the condition's own text + "] " + the message.
//   QL_CHECK(cond, message)        throws check::failure: ends the statement or command that
//                                  reached it, never the program.
//   QL_FATAL_CHECK(cond, message)  ends the program with status 1: for start-up and for places
//                                  that cannot throw (destructors).
// `message` is a std::string expression, evaluated only when the check fails.
#include <stdexcept>
#include <string>

namespace tarnelsql::check {

// "Check failed: [" + condition + "] " + message
std::string failure_text(const std::string& condition, const std::string& message);

class failure : public std::logic_error {
public:
    failure(const std::string& condition, const std::string& message, const char* file, int line);

    const char* file() const { return _file; }
    int line() const { return _line; }

private:
    const char* _file;
    int _line;
};

// Logs the failure with its place and throws it.
[[noreturn]] void fail(const char* condition, const std::string& message, const char* file, int line);

// Logs the failure with its place, writes its text to standard error, runs the cleanup set
// with at_fatal_end and ends the process at once with status 1: the embedded engine may be
// half started with threads of its own, so no static destructor runs.
[[noreturn]] void fail_fatal(const std::string& condition, const std::string& message, const char* file, int line);

// What a fatal failure runs before the process ends (one function; a later call replaces it).
void at_fatal_end(void (*cleanup)());

}  // namespace tarnelsql::check

#define QL_CHECK(cond, message)                                                      \
    do {                                                                             \
        if (!(cond)) ::tarnelsql::check::fail(#cond, (message), __FILE__, __LINE__); \
    } while (false)

#define QL_FATAL_CHECK(cond, message)                                                      \
    do {                                                                                   \
        if (!(cond)) ::tarnelsql::check::fail_fatal(#cond, (message), __FILE__, __LINE__); \
    } while (false)
