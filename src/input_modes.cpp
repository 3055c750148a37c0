#include "input_modes.h"

#include <editline/readline.h>
#include <ext/stdio_filebuf.h>
#include <ext/stdio_sync_filebuf.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

namespace tarnelsql {

namespace {

// A line end is LF or CRLF; a line of only blanks and tabs counts as empty.
bool is_empty_line(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.find_first_not_of(" \t") == std::string::npos;
}

void read_statements(std::istream& in, std::ostream& out, const translate_fn& translate) {
    std::string pending;
    const auto close_statement = [&] {
        if (pending.empty()) return;
        translate(pending);
        out << "\n" << std::flush;
        pending.clear();
    };
    std::string line;
    while (std::getline(in, line, '\n')) {
        if (is_empty_line(line)) {
            close_statement();
        } else {
            pending += line;
            pending += "\n";
        }
    }
    // End of input closes the statement still open.
    close_statement();
}

// std::cin kept in step with stdio reads one character per call. Nothing else reads the
// process's standard input here, so a buffer of its own reads the descriptor in blocks; each
// read returns what a pipe holds, so statements are still translated as they arrive.
bool reads_process_stdin(const std::istream& in) {
    auto* synchronised = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(in.rdbuf());
    return synchronised != nullptr && synchronised->file() == stdin;
}

}  // namespace

void run_noninteractive(std::istream& in, std::ostream& out, const translate_fn& translate) {
    constexpr std::size_t block_size = 64 * 1024;
    if (reads_process_stdin(in)) {
        __gnu_cxx::stdio_filebuf<char> blocks(stdin, std::ios::in, block_size);
        if (blocks.is_open()) {
            std::istream block_in(&blocks);
            read_statements(block_in, out, translate);
            return;
        }
    }
    read_statements(in, out, translate);
}

std::vector<std::string> completion(const std::string& buffer) {
    if (buffer.empty()) return {};
    switch (buffer.front()) {
        case 'i': return {"insert"};
        case 's': return {"select", "set", "show"};
        default: return {};
    }
}

namespace {

volatile std::sig_atomic_t interrupted = 0;

void on_interrupt(int) { interrupted = 1; }

// Reads one key for the line editor. A Ctrl-C that comes between two reads would leave the
// editor waiting for a key, so the wait is cut into short polls that look at the flag.
int read_key(FILE* stream) {
    const int fd = fileno(stream);
    while (!interrupted) {
        pollfd ready{fd, POLLIN, 0};
        const int n = poll(&ready, 1, 100);
        if (n < 0 && errno != EINTR) return EOF;
        if (n <= 0) continue;
        unsigned char key = 0;
        const ssize_t got = read(fd, &key, 1);
        if (got == 1) return key;
        if (got == 0 || errno != EINTR) return EOF;
    }
    return EOF;
}

// The keywords depend on the whole line typed so far. The line editor replaces the word
// under the cursor with what its candidates have in common, so only candidates that extend
// that word are offered: "sel" completes to "select" and never shrinks to "s".
char* next_candidate(const char* word, int state) {
    static std::vector<std::string> candidates;
    static std::size_t next = 0;
    if (state == 0) {
        candidates = completion(rl_line_buffer != nullptr ? rl_line_buffer : "");
        next = 0;
    }
    const std::size_t typed = std::strlen(word);
    while (next < candidates.size()) {
        const std::string& candidate = candidates[next++];
        if (candidate.compare(0, typed, word) == 0) return strdup(candidate.c_str());
    }
    return nullptr;
}

char** complete_line(const char* text, int, int) {
    rl_attempted_completion_over = 1;
    return rl_completion_matches(text, next_candidate);
}

// Ctrl-C at the prompt ends the input as end of input does; the previous handler (the
// crash handler's) is back once the prompt is left.
class interrupt_guard {
public:
    interrupt_guard() {
        struct sigaction action {};
        action.sa_handler = on_interrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: the pending read returns
        sigaction(SIGINT, &action, &_previous);
    }
    ~interrupt_guard() { sigaction(SIGINT, &_previous, nullptr); }
    interrupt_guard(const interrupt_guard&) = delete;
    interrupt_guard& operator=(const interrupt_guard&) = delete;

private:
    struct sigaction _previous {};
};

}  // namespace

void run_interactive(const std::string& history_path, const translate_fn& translate) {
    interrupt_guard guard;
    interrupted = 0;
    rl_attempted_completion_function = complete_line;
    rl_getc_function = read_key;
    using_history();
    if (!history_path.empty()) read_history(history_path.c_str());

    std::cout << "Enter an SQL statement to translate it to a pipeline" << std::endl;
    while (!interrupted) {
        std::unique_ptr<char, decltype(&std::free)> line(readline("querylathe> "), &std::free);
        if (!line || interrupted) break;
        if (line.get()[0] == '\0' || line.get()[0] == '/') continue;
        add_history(line.get());
        if (!history_path.empty()) write_history(history_path.c_str());
        translate(line.get());
    }
    if (interrupted) std::cout << std::endl;
}

}  // namespace tarnelsql
