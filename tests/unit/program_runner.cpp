/*
 * Starts the program under test as a child process and collects its output and its exit status.
 * run_program connects three pipes and serves them from one poll loop, while terminal_program
 * gives the child a pseudo-terminal and gathers all it prints in _screen. Both enter the program
 * through exec_child and translate its end with decode_status, so a status means the same in
 * either case. In terminal_program, _pid becomes -1 once the child has been reaped, which tells
 * the destructor that nothing is left to kill.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tarnelsql::testing {

namespace {

// Runs in the child after the fork and never returns. If execv fails, the parent sees exit status
// 127, as from a shell; _exit skips the exit handlers and buffered output inherited from the test
// process.
[[noreturn]] void exec_child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    // Killed children leave libmongoc's /dev/shm counters behind; a reused pid would then
    // print a warning on standard error.
    setenv("MONGOC_DISABLE_SHM", "1", 1);
    // Applied after the setting above and with overwriting on, so a caller's value wins over it
    // and over the inherited one.
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(QUERYLATHE_BINARY));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUERYLATHE_BINARY, argv.data());
    _exit(127);
}

// An exit with 2 gives 2, a death by SIGKILL (9) gives 128 + 9 = 137.
int decode_status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// Waits at most `seconds` for the child; kills it when it does not end in time.
int wait_bounded(int pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int raw = 0;
    while (waitpid(pid, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The second, blocking wait reaps the killed child so that no zombie stays behind; -1
            // tells a timeout from any decoded status.
            waitpid(pid, &raw, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return decode_status(raw);
}

}  // namespace

program_result run_program(const std::vector<std::string>& args, const std::string& input,
                           const std::map<std::string, std::string>& env) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
    const int pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The copies on 0, 1 and 2 stay open. A child that kept in[1] would hold its own input
        // open and never see the end of it.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        exec_child(args, env);
    }
    // The parent drops the child's ends; with out[1] or err[1] still open here, read would not
    // report the end of output and the loop would run to its deadline.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Writing to a child that has closed its input then fails with an error instead of ending the
    // test process.
    signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    program_result result;
    pollfd fds[3] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    // With nothing to write, the child gets end of input at once; poll ignores an entry whose
    // descriptor is -1.
    if (input.empty()) {
        close(in[1]);
        fds[0].fd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((fds[1].fd >= 0 || fds[2].fd >= 0) && std::chrono::steady_clock::now() < deadline) {
        if (poll(fds, 3, 1000) <= 0) continue;
        if (fds[0].fd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A write may take only part of the input, so `written` carries the position on to the
            // next round. Closing the pipe is what signals end of input to the child.
            if (n <= 0 || written == input.size()) {
                close(in[1]);
                fds[0].fd = -1;
            }
        }
        for (int i : {1, 2}) {
            // A hangup counts as readable because output may still be waiting in the pipe; only a
            // read of 0 or an error closes it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
            } else {
                (i == 1 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    for (const auto& f : fds) {
        if (f.fd >= 0) close(f.fd);
    }
    result.status = wait_bounded(pid, 30);
    return result;
}

terminal_program::terminal_program(const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env) {
    winsize size{30, 120, 0, 0};
    // The child's standard output and standard error both go to the terminal, so _screen holds
    // them mixed.
    _pid = forkpty(&_master, nullptr, nullptr, &size);
    if (_pid < 0) throw std::runtime_error("forkpty failed");
    if (_pid == 0) {
        setenv("TERM", "xterm", 1);
        exec_child(args, env);
    }
}

terminal_program::~terminal_program() {
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    if (_master >= 0) close(_master);
}

void terminal_program::type(const std::string& keys) {
    if (write(_master, keys.data(), keys.size()) < 0) throw std::runtime_error("cannot type");
}

bool terminal_program::wait_for(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (_screen.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd fd{_master, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(_master, buffer, sizeof buffer);
        // On Linux, reading the master fails once the child's side is closed, so no more text can
        // come.
        if (n <= 0) return _screen.find(text) != std::string::npos;
        _screen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Waits about two seconds at most for character mode, then makes up to 40 tries of 250 ms each,
// some ten seconds, before it falls back to wait().
int terminal_program::type_until_exit(const std::string& keys) {
    // Keys typed before the editor has put the terminal in character mode can land in the
    // line as text; wait for that mode, and clear the line (Ctrl-U) before each try.
    for (int i = 0; i < 200; ++i) {
        termios mode{};
        if (tcgetattr(_master, &mode) == 0 && !(mode.c_lflag & ICANON)) break;
        wait_for_quietly(std::chrono::milliseconds(10));
    }
    for (int attempt = 0; attempt < 40; ++attempt) {
        type("\x15" + keys);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (std::chrono::steady_clock::now() < until) {
            int raw = 0;
            if (waitpid(_pid, &raw, WNOHANG) == _pid) {
                _pid = -1;
                wait_for_quietly(std::chrono::milliseconds(50));  // what is left on the screen
                return decode_status(raw);
            }
            wait_for_quietly(std::chrono::milliseconds(20));
        }
    }
    return wait();
}

// `time` is an upper limit: the call returns at the first output and reads one buffer at most.
void terminal_program::wait_for_quietly(std::chrono::milliseconds time) {
    pollfd fd{_master, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(time.count())) > 0) {
        char buffer[4096];
        const ssize_t n = read(_master, buffer, sizeof buffer);
        if (n > 0) _screen.append(buffer, static_cast<std::size_t>(n));
    }
}

void terminal_program::signal(int sig) { kill(_pid, sig); }

int terminal_program::wait() {
    // Keep draining the terminal so the child never blocks on output.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int raw = 0;
    while (waitpid(_pid, &raw, WNOHANG) == 0) {
        // _pid is kept on a timeout, so the destructor still kills and reaps the child.
        if (std::chrono::steady_clock::now() > deadline) return -1;
        pollfd fd{_master, POLLIN, 0};
        if (poll(&fd, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t n = read(_master, buffer, sizeof buffer);
            if (n > 0) _screen.append(buffer, static_cast<std::size_t>(n));
        }
    }
    _pid = -1;
    return decode_status(raw);
}

}  // namespace tarnelsql::testing
