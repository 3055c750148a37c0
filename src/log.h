#pragma once
// All logging goes through easylogging++'s logger "default" (LOG(INFO) << ...).
#include <easylogging++.h>

#include <cstddef>
#include <string>

namespace tarnelsql::log {

// The translator's set-up: no log file, every line flushed, shown on standard output only
// when `debug` is set.
void init_console(bool debug);

// The gateway's set-up: lines to `file` and standard output, debug lines only when `debug`
// is set; a file that reaches `size` bytes moves to .log.1 (older ones one number up, at most
// `num_rotate` kept). Throws std::runtime_error when the file cannot be opened for writing.
void init(const std::string& file, bool debug, int num_rotate, std::size_t size);

// Writes the end line.
void end();

void flush();

// Whether lines of `level` are written anywhere; for lines whose text costs to build.
bool enabled(el::Level level);

// The name "%thread" shows for the calling thread; an empty name is ignored.
void set_thread_name(const std::string& name);

// The library's storage, for a module that must log into the same configuration.
el::base::type::StoragePointer storage();

// Whether debug lines are written (the translator's -v, the gateway's --debug).
bool debug_enabled();

}  // namespace tarnelsql::log

// LOG(DEBUG) evaluates its arguments only when debug lines are written: a debug argument
// then costs nothing and cannot fail a statement run without them.
#undef CDEBUG
#define CDEBUG(writer, dispatchAction, ...)                                                                           \
    for (bool debug_line_written = ::tarnelsql::log::debug_enabled(); debug_line_written; debug_line_written = false) \
    ELPP_WRITE_LOG(writer, el::Level::Debug, dispatchAction, __VA_ARGS__)
