#pragma once
// Starts tarnelw_standin for one test: writes the fixture to a private temporary directory,
// starts the server on a free port of 127.0.0.1 and stops it in the destructor.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace standin {

struct standin_limits {
    int _max_seconds = 300;
    int _idle_seconds = 120;
};

class standin_process {
public:
    // Throws std::runtime_error when the server does not start.
    explicit standin_process(const std::string& fixture_json = "{}", standin_limits limits = {});
    ~standin_process();
    standin_process(const standin_process&) = delete;
    standin_process& operator=(const standin_process&) = delete;

    int port() const { return _port; }
    // The server's process id (for stopping it for a while or reading its state).
    pid_t pid() const { return _pid; }
    // "mongodb://127.0.0.1:<port>/admin"
    std::string uri() const;

    // The lines of the command log so far, one canonical extended JSON document each:
    // {"db", "user", "command"}.
    std::vector<std::string> command_log() const;

    // Waits up to `timeout` for the server to end by itself; its exit status, or -1 when it
    // still runs.
    int wait_for_exit(std::chrono::seconds timeout);

    // SIGTERM, then SIGKILL when it has not ended within a few seconds; the exit status as
    // wait_for_exit gives it, or -1 when the server had already been reaped.
    int stop();

private:
    void start(standin_limits limits);
    void remove_files();

    pid_t _pid = -1;
    int _port = 0;
    std::string _directory;
    std::string _fixture_path;
    std::string _log_path;
};

}  // namespace standin
