/*
 * Runs a throwaway mariadbd as a child process. The constructor makes a fresh directory, forks and
 * execs the server in it, then polls until the socket file appears, the child exits or 60 seconds
 * pass. _pid and _directory record what is left to clean up: stop() acts on each only while it is
 * set and then resets it, so a failed start and the destructor can share it.
 */
#include "mariadb_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace differential {

namespace {

std::string server_program() {
    if (const char* path = std::getenv("QUERYLATHE_MARIADBD")) return path;
    return "/usr/sbin/mariadbd";
}

// The exit status, or -1 while it runs after `limit`.
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
    // The child is polled before the deadline is checked, so even a zero limit sees an exit that
    // has already happened. With a limit of 50 ms the polls come at about 0, 20, 40 and 60 ms.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        // A child ended by a signal gives 128 plus its number, as in a shell: SIGKILL (9) gives
        // 137. This keeps every ended child at 0 or above, apart from the -1.
        if (done == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        if (done < 0 || std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

mariadb_server::mariadb_server() {
    // mkdtemp writes the chosen name over the six X's, so it needs this writable copy.
    std::string pattern = (std::filesystem::temp_directory_path() / "differential-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    _directory = pattern;
    _socket = _directory + "/mariadb.sock";
    std::filesystem::create_directory(_directory + "/data");
    // No grant tables: the server is reached only through a socket in this private (0700)
    // directory, and skipping mariadb-install-db saves seconds of file syncing.
    std::vector<std::string> args = {server_program(),
                                     "--no-defaults",
                                     "--datadir=" + _directory + "/data",
                                     "--socket=" + _socket,
                                     "--pid-file=" + _directory + "/mariadbd.pid",
                                     "--log-error=" + _directory + "/error.log",
                                     "--skip-networking",
                                     "--skip-grant-tables",
                                     "--character-set-server=utf8mb4",
                                     "--collation-server=utf8mb4_general_ci",
                                     "--default-time-zone=+00:00",
                                     "--innodb-buffer-pool-size=32M",
                                     "--innodb-log-file-size=8M",
                                     "--innodb-flush-log-at-trx-commit=0",
                                     "--max-statement-time=20"};
    // mariadbd refuses to run as root unless that user is named outright.
    if (::geteuid() == 0) args.push_back("--user=root");
    _pid = fork();
    if (_pid < 0) throw std::runtime_error("fork failed");
    if (_pid == 0) {
        // The server ends with the test, however the test ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int log = ::open((_directory + "/output.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(log, 1);
        ::dup2(log, 2);
        // execv takes a null-terminated array of writable strings. The pointers lead into args,
        // which must stay unchanged until the call.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat info;
        if (::stat(_socket.c_str(), &info) == 0) return;
        // This wait is also the loop's pause. An exit status means the child is already reaped, so
        // _pid is reset: its number may soon belong to another process, which stop() must not
        // signal.
        if (wait_for(_pid, std::chrono::milliseconds(50)) >= 0) {
            _pid = -1;
            break;
        }
    }
    // The logs are read before stop() deletes them with the directory. The call is needed here
    // because no destructor runs for an object whose constructor throws.
    const std::string log = read_text(_directory + "/error.log") + read_text(_directory + "/output.log");
    stop();
    throw std::runtime_error("mariadbd did not start (" + server_program() + "): " + log);
}

mariadb_server::~mariadb_server() { stop(); }

void mariadb_server::stop() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        if (wait_for(_pid, std::chrono::seconds(30)) < 0) {
            ::kill(_pid, SIGKILL);
            // SIGKILL cannot be caught, and this second wait reaps the child so that no zombie
            // stays behind.
            wait_for(_pid, std::chrono::seconds(10));
        }
        _pid = -1;
    }
    if (!_directory.empty()) {
        // With an error code remove_all reports failure without a filesystem exception, which must
        // not leave the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_directory, ignored);
        _directory.clear();
    }
}

}  // namespace differential
