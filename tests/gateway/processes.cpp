/*
 * Runs programs as child processes whose standard streams are files in a new temporary directory,
 * and reduces the way each one ends to a single number. run_command covers a whole life: write the
 * input, spawn, wait, read the output, delete the directory. gateway_process keeps its child and
 * directory until it is destroyed and learns the port from the child's log. Both rely on
 * wait_status, which collects a child's status once; after that the pid must not be used again.
 * Files instead of pipes mean that a child cannot block on output nobody is reading.
 */
#include "processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace gateway_test {

namespace {

// A file that does not exist yet reads as empty text, which lets the constructor poll the log
// before the gateway has created it.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string make_directory() {
    // mkdtemp writes the chosen name over the X characters, so it needs a string of its own to
    // modify.
    std::string pattern = (std::filesystem::temp_directory_path() / "gateway-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    return pattern;
}

// The child's exit status, waiting at most `limit`; -1 when it still runs.
int wait_status(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    while (true) {
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        // A death by signal becomes 128 plus its number, so SIGKILL gives 128 + 9 = 137.
        if (done == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        // -1 also stands for a failed waitpid, for instance when the child was already collected.
        // The child is checked before the clock, so a limit of zero still looks once.
        if (done < 0 || std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int stop_child(pid_t pid, int signo = SIGTERM) {
    ::kill(pid, signo);
    // A loaded machine may take a while to shut the engine down cleanly.
    int status = wait_status(pid, std::chrono::seconds(30));
    // Still running after the first signal, so it is killed outright and waited for again, which
    // keeps it from being left behind as a zombie.
    if (status < 0) {
        ::kill(pid, SIGKILL);
        status = wait_status(pid, std::chrono::seconds(10));
    }
    return status;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err,
            const std::string& in = "/dev/null") {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // The files are opened in the child, so the parent's own streams stay as they are. A program
    // that cannot be executed shows up as exit status 127, not as an exception in the parent.
    // _exit skips the buffers and destructors copied from the parent.
    if (pid == 0) {
        const int null_in = ::open(in.c_str(), O_RDONLY);
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null_in, 0);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::setenv("MONGOC_DISABLE_SHM", "1", 1);  // no stale /dev/shm counters from killed runs
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace

command_result run_command(const std::vector<std::string>& args, const std::string& input, int timeout_seconds) {
    const std::string directory = make_directory();
    const std::string out = directory + "/out", err = directory + "/err", in = directory + "/in";
    // The unnamed stream is destroyed at the end of this statement, so the input is flushed and
    // closed before the child opens it.
    std::ofstream(in) << input;
    const pid_t pid = spawn(args, out, err, in);
    command_result result;
    result.status = wait_status(pid, std::chrono::seconds(timeout_seconds));
    // On a timeout the status tells how the child was ended: 143 when SIGTERM sufficed, 137 when
    // SIGKILL was needed.
    if (result.status < 0) result.status = stop_child(pid);
    result.out = read_file(out);
    result.err = read_file(err);
    std::filesystem::remove_all(directory);
    return result;
}

gateway_process::gateway_process(const std::string& uri, const std::string& root_pwhash,
                                 const std::vector<std::string>& extra_args) {
    _directory = make_directory();
    const std::string log_file = _directory + "/gateway.log";
    // A leak check runs the gateway alone with its own sanitizer options.
    if (const char* options = std::getenv("QUERYLATHE_GATEWAY_ASAN_OPTIONS")) ::setenv("ASAN_OPTIONS", options, 1);
    // Port 0 lets the system pick a free one, so tests can run side by side; the number is then
    // read from the log.
    std::vector<std::string> args = {
        QUERYLATHE_GATEWAY_BINARY, "-c",        "/dev/null",  "--listen", "0", "--uri", uri,
        "--root-pwhash",           root_pwhash, "--log-file", log_file};
    // Two workers unless the test asks for another number.
    if (std::find(extra_args.begin(), extra_args.end(), "--threads") == extra_args.end())
        args.insert(args.end(), {"--threads", "2"});
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    _pid = spawn(args, _directory + "/out", _directory + "/err");
    const std::string listening = "Listening on 127.0.0.1:";
    // 1500 rounds of 20 ms allow about 30 seconds. The loop ends early when the port is found or
    // the child has exited.
    for (int i = 0; i < 1500 && _port == 0; ++i) {
        const std::string text = log();
        const auto found = text.find(listening);
        if (found != std::string::npos) {
            _port = std::atoi(text.c_str() + found + listening.size());
        } else if (wait_status(_pid, std::chrono::milliseconds(0)) >= 0) {
            // wait_status has just collected the child, so its pid may be given to another process
            // and must not be signalled.
            _pid = -1;
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (_port == 0) {
        // The error text is read before its directory goes. A constructor that throws gets no
        // destructor call, so the child and the directory are cleaned up here.
        const std::string err = read_file(_directory + "/err");
        if (_pid > 0) stop_child(_pid);
        std::filesystem::remove_all(_directory);
        throw std::runtime_error("the gateway did not start: " + err);
    }
}

gateway_process::~gateway_process() {
    // Does nothing if the test has already stopped the gateway. The directory is removed
    // afterwards, once the child no longer writes its log there.
    stop();
    std::filesystem::remove_all(_directory);
}

std::string gateway_process::log() const { return read_file(_directory + "/gateway.log"); }

bool gateway_process::wait_for_log(const std::string& text) const {
    // 250 rounds of 20 ms, about 5 seconds; each round reads the whole log again.
    for (int i = 0; i < 250; ++i) {
        if (log().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int gateway_process::stop() {
    if (_pid < 0) return -1;
    const int status = stop_child(_pid);
    // Marks the child as collected: a second stop() or end_with() returns -1 instead of signalling
    // a stale pid. The exit status is therefore available from the first call only.
    _pid = -1;
    return status;
}

int gateway_process::end_with(int signo) {
    if (_pid < 0) return -1;
    // A signal that the gateway survives costs the full 30 seconds before SIGKILL, and the status
    // is then 137.
    const int status = stop_child(_pid, signo);
    _pid = -1;
    return status;
}

}  // namespace gateway_test
