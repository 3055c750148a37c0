// tarnelw_standin: a small TarnelW server for tests. Serves canned collections and a user
// store from a JSON fixture on 127.0.0.1, logs every command it receives, and stops on
// SIGTERM/SIGINT or by itself after its time limits.
#include <csignal>
#include <iostream>

#include <boost/program_options.hpp>

#include "command_handler.h"
#include "fixture.h"
#include "server.h"

namespace {

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int) { stop_signal = 1; }

}  // namespace

int main(int argc, char** argv) {
    namespace po = boost::program_options;
    int port = 0;
    int max_seconds = 600;
    int idle_seconds = 120;
    std::string fixture_path, log_path;
    po::options_description options("tarnelw_standin options");
    options.add_options()("help,h", "this help")("port,p", po::value(&port)->default_value(0),
                                                 "port on 127.0.0.1; 0 picks a free one")(
        "fixture,f", po::value(&fixture_path), "JSON file with the starting state")(
        "command-log,l", po::value(&log_path), "file that receives every command, one JSON line each")(
        "max-seconds", po::value(&max_seconds)->default_value(600), "stop after this many seconds")(
        "idle-seconds", po::value(&idle_seconds)->default_value(120), "stop after this many seconds without a message");
    try {
        po::variables_map values;
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
        if (values.count("help")) {
            std::cout << options;
            return 0;
        }
        if (port < 0 || port > 65535 || max_seconds <= 0 || idle_seconds <= 0)
            throw std::runtime_error("port, max-seconds or idle-seconds out of range");

        standin::state state;
        if (!fixture_path.empty())
            standin::load_fixture(fixture_path, state);
        else
            state._build_info = standin::default_build_info();
        standin::command_log log(log_path);
        standin::command_handler handler(state, log);
        standin::server listener(handler, port);

        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGTERM, on_stop_signal);
        std::signal(SIGINT, on_stop_signal);
        // The first line tells a test where to connect.
        std::cout << listener.port() << std::endl;
        standin::server_limits limits{std::chrono::seconds(max_seconds), std::chrono::seconds(idle_seconds)};
        listener.run(limits, [] { return stop_signal != 0; });
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "tarnelw_standin: " << error.what() << "\n";
        return 2;
    }
}
