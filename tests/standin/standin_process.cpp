#include "standin_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace standin {
namespace {

constexpr auto start_timeout = std::chrono::seconds(20);
constexpr auto stop_timeout = std::chrono::seconds(10);

std::string make_directory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarnelw_standin.XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    return pattern;
}

// Reads the first line of `fd` (the port), waiting at most `timeout`.
std::string read_first_line(int fd, std::chrono::steady_clock::duration timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (std::chrono::steady_clock::now() < deadline && line.size() < 32) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0) continue;
        char c;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line.push_back(c);
    }
    throw std::runtime_error("tarnelw_standin did not report its port");
}

}  // namespace

standin_process::standin_process(const std::string& fixture_json, standin_limits limits)
    : _directory(make_directory()),
      _fixture_path(_directory + "/fixture.json"),
      _log_path(_directory + "/commands.log") {
    try {
        std::ofstream(_fixture_path) << fixture_json;
        start(limits);
    } catch (...) {
        stop();
        remove_files();
        throw;
    }
}

void standin_process::start(standin_limits limits) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);

    std::vector<std::string> args = {TARNELW_STANDIN_PATH,
                                     "--port",
                                     "0",
                                     "--fixture",
                                     _fixture_path,
                                     "--command-log",
                                     _log_path,
                                     "--max-seconds",
                                     std::to_string(limits._max_seconds),
                                     "--idle-seconds",
                                     std::to_string(limits._idle_seconds)};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int spawned = ::posix_spawn(&_pid, TARNELW_STANDIN_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        _pid = -1;
        throw std::runtime_error("cannot start " + std::string(TARNELW_STANDIN_PATH));
    }
    try {
        _port = std::stoi(read_first_line(pipe_fds[0], start_timeout));
    } catch (...) {
        ::close(pipe_fds[0]);
        throw;
    }
    ::close(pipe_fds[0]);
}

standin_process::~standin_process() {
    stop();
    remove_files();
}

void standin_process::remove_files() {
    ::unlink(_fixture_path.c_str());
    ::unlink(_log_path.c_str());
    ::rmdir(_directory.c_str());
}

std::string standin_process::uri() const { return "mongodb://127.0.0.1:" + std::to_string(_port) + "/admin"; }

std::vector<std::string> standin_process::command_log() const {
    std::vector<std::string> lines;
    std::ifstream file(_log_path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

int standin_process::wait_for_exit(std::chrono::seconds timeout) {
    if (_pid < 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

int standin_process::stop() {
    if (_pid < 0) return -1;
    pid_t pid = _pid;
    ::kill(pid, SIGTERM);
    int status = wait_for_exit(stop_timeout);
    if (status >= 0) return status;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    _pid = -1;
    return 128 + SIGKILL;
}

}  // namespace standin
