#pragma once
// The embedded SQL engine of the process: started once with a private data directory that is
// removed again at the end, also when the process ends on SIGINT, SIGTERM or SIGHUP.
#include <boost/filesystem/path.hpp>
#include <csignal>
#include <string>

namespace tarnelsql::mysql {

class library {
public:
    library() = delete;

    // Starts the engine. A second start, a data directory that cannot be made or an engine that
    // does not start ends the program with one line on standard error and exit status 1.
    // The engine has its English messages built in, so `lc_messages_dir` (passed on as
    // --lc-messages-dir when not empty) need not hold errmsg.sys.
    static void init(const std::string& lc_messages_dir);
    // Ends the calling thread's engine context, stops the engine and removes its data directory.
    static void end();
    // For a thread other than the starting one: before its first parser, and before it ends
    // (which also ends the thread's engine context, mysql/thread_context.h).
    static void init_thread();
    static void end_thread();

    static bool initialized() { return _initialized; }
    static const boost::filesystem::path& datadir() { return _datadir; }

    // Removes the data directory using only calls that are safe in a signal handler; does
    // nothing when the engine has not started. For the program's own signal handlers.
    static void remove_datadir_on_signal() noexcept;
    // Makes SIGINT, SIGTERM and SIGHUP remove the data directory and end the process at once
    // with _exit: status `sigint_status` for SIGINT, 128 + the signal's number for the others.
    static void install_signal_handlers(int sigint_status = 128 + SIGINT);

private:
    static void remove_datadir();

    static boost::filesystem::path _datadir;
    static bool _initialized;
    // The engine may read its arguments after the start, so they live for the whole run.
    static std::string _lc_messages_option;
};

}  // namespace tarnelsql::mysql
