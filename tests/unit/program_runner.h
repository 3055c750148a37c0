#pragma once
// Runs the built querylathe program as a child process, through pipes or a pseudo-terminal.
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tarnelsql::testing {

struct program_result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs `args` with `input` on standard input; `env` is added to the environment.
program_result run_program(const std::vector<std::string>& args, const std::string& input,
                           const std::map<std::string, std::string>& env = {});

// A child on a pseudo-terminal, as a person at the prompt would run it.
class terminal_program {
public:
    terminal_program(const std::vector<std::string>& args, const std::map<std::string, std::string>& env);
    ~terminal_program();
    terminal_program(const terminal_program&) = delete;
    terminal_program& operator=(const terminal_program&) = delete;

    void type(const std::string& keys);
    // Reads the screen output until it holds `text` (true) or a few seconds pass (false).
    bool wait_for(const std::string& text);
    // Types `keys` again every quarter second until the child ends (the line editor may
    // discard keys that arrive while it switches the terminal's mode); returns its status.
    int type_until_exit(const std::string& keys);
    void signal(int sig);
    // Waits for the child to end and returns its status (128 + signal when killed).
    int wait();
    const std::string& screen() const { return _screen; }

private:
    void wait_for_quietly(std::chrono::milliseconds time);

    int _pid = -1;
    int _master = -1;
    std::string _screen;
};

}  // namespace tarnelsql::testing
