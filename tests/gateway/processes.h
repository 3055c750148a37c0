#pragma once
// Child processes of the gateway tests: the gateway itself on a free port of 127.0.0.1, and
// short-lived client programs. Every child is stopped by the test that started it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace gateway_test {

struct command_result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs `args` (looked up on PATH) with `input` on standard input, killing it after
// `timeout_seconds`.
command_result run_command(const std::vector<std::string>& args, const std::string& input = "",
                           int timeout_seconds = 30);

// querylathe-gateway against the backend `uri`, listening on a free port.
class gateway_process {
public:
    // `extra_args` are further options of the gateway (e.g. "--debug").
    gateway_process(const std::string& uri, const std::string& root_pwhash,
                    const std::vector<std::string>& extra_args = {});
    ~gateway_process();
    gateway_process(const gateway_process&) = delete;
    gateway_process& operator=(const gateway_process&) = delete;

    int port() const { return _port; }
    int pid() const { return _pid; }
    // The log file's text so far, and its name.
    std::string log() const;
    std::string log_path() const { return _directory + "/gateway.log"; }
    // Waits up to a few seconds for the log to hold `text`.
    bool wait_for_log(const std::string& text) const;
    // SIGTERM, then the exit status (SIGKILL after a few seconds).
    int stop();
    // Sends `signo` and returns the exit status (SIGKILL when it does not end in time).
    int end_with(int signo);

private:
    pid_t _pid = -1;
    int _port = 0;
    std::string _directory;
};

}  // namespace gateway_test
