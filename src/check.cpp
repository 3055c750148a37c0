/*
 * Both ways a check can fail build their message with failure_text and log it with a shortened
 * source place; they part only at the end, one throwing and the other leaving the process.
 */
#include "check.h"

#include <atomic>
#include <cstdlib>
#include <iostream>

#include "log.h"

namespace tarnelsql::check {

namespace {

std::atomic<void (*)()> fatal_cleanup{nullptr};

// The place as the source tree names it: the path from "src/" or "driver/" on.
std::string place(const char* file, int line) {
    std::string path(file);
    // The last match of a root counts, and "/src/" is tried first: "/home/src/x/src/log.cpp"
    // becomes "src/log.cpp". A path with neither root stays whole.
    for (const char* root : {"/src/", "/driver/"}) {
        const auto at = path.rfind(root);
        if (at != std::string::npos) {
            path.erase(0, at + 1);
            break;
        }
    }
    return path + ":" + std::to_string(line);
}

}  // namespace

std::string failure_text(const std::string& condition, const std::string& message) {
    return "Check failed: [" + condition + "] " + message;
}

// Only the pointer is kept, so the file name must outlive the exception; the macros pass __FILE__,
// a literal.
failure::failure(const std::string& condition, const std::string& message, const char* file, int line)
    : std::logic_error(failure_text(condition, message)), _file(file), _line(line) {}

void fail(const char* condition, const std::string& message, const char* file, int line) {
    failure error(condition, message, file, line);
    LOG(ERROR) << error.what() << " at " << place(file, line);
    throw error;
}

void fail_fatal(const std::string& condition, const std::string& message, const char* file, int line) {
    const std::string text = failure_text(condition, message);
    LOG(ERROR) << text << " at " << place(file, line);
    // _Exit flushes no buffers, so the log and standard output must be flushed by hand.
    el::Loggers::flushAll();
    std::cout.flush();
    std::cerr << text << std::endl;
    if (auto cleanup = fatal_cleanup.load()) cleanup();
    std::_Exit(EXIT_FAILURE);
}

void at_fatal_end(void (*cleanup)()) { fatal_cleanup.store(cleanup); }

}  // namespace tarnelsql::check
