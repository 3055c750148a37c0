// Short scenarios run in a process of their own by the tests: each prints its process id and
// the engine's data directory on one line, then does what its name says.
#include <unistd.h>

#include <iostream>
#include <string>

#include "mysql/library.h"
#include "mysql/parser.h"

using tarnelsql::mysql::library;

namespace {

void start(const std::string& messages_dir = "") {
    library::init(messages_dir);
    std::cout << getpid() << " " << library::datadir().string() << std::endl;
}

}  // namespace

int run_helper(const std::string& mode) {
    if (mode == "start-end") {
        start();
        tarnelsql::mysql::parser("test").get_lex("SELECT 1");
        library::end();
        return 0;
    }
    if (mode == "start-without-errmsg") {
        // English messages are built into the engine.
        start("/nonexistent");
        tarnelsql::mysql::parser("test").get_lex("SELECT 1");
        library::end();
        return 0;
    }
    if (mode == "start-twice") {
        start();
        library::init("");
        return 0;
    }
    if (mode == "wait-for-signal") {
        // As at an interactive prompt: Ctrl-C ends the program with status 0.
        library::install_signal_handlers(0);
        start();
        for (;;) pause();
    }
    std::cerr << "unknown helper mode " << mode << std::endl;
    return 2;
}
