#include "args.h"

#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "mysql/auth.h"
#include "utils/file_text.h"
#include "utils/korvex_dirs.h"
#include "utils/secret_mask.h"
#include "utils/text.h"
#include "version.h"

namespace po = boost::program_options;

namespace tarnelsql {

namespace {

const char* const defaults_file = "${KORVEX_BASEDIR}/etc/tarnel/tarnelsql.conf";
const char* const default_config_file = "${KORVEX_LOCALDIR}/tarnelsql/tarnelsql.conf";
const char* const default_log_file = "${KORVEX_LOGDIR}/tarnelsql/tarnelsql.log";
const char* const default_messages_dir = "${KORVEX_BASEDIR}/share/tarnelsql/english";

// A path default: kept as written and expanded after parsing, shown as it will be used.
po::typed_value<std::string>* path_value(const char* path) {
    return po::value<std::string>()->default_value(path, utils::expand(path));
}

// The ranges verify() accepts; 0 for "listen" lets the system pick a free port.
struct int_range {
    const char* option;
    int args::*member;
    int low;
    int high;
    const char* what;
};

const int_range int_ranges[] = {
    {"listen", &args::port, 0, 65535, "a port number"},
    {"max-time-ms", &args::max_time_ms, 1, std::numeric_limits<int>::max(), "a number of milliseconds"},
    {"log-rotate", &args::log_rotate, 0, 100, "a number of files"},
};
constexpr int max_threads = 1024;

int default_threads() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

// Turns terminal echo off for its lifetime when standard input is a terminal.
class no_echo {
public:
    no_echo() {
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &_saved) == 0) {
            termios quiet = _saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            _active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~no_echo() {
        if (_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &_saved);
            std::cerr << std::endl;  // the typed line end was not echoed
        }
    }
    bool active() const { return _active; }

private:
    termios _saved{};
    bool _active = false;
};

}  // namespace

args::args() : _generic("Generic options"), _config("Configuration"), _cmdline("Allowed options") {
    // Values are read back from the option map rather than bound to members, so that a copy
    // (the configuration keeps one) never holds pointers into the object it came from.
    _generic.add_options()("help,h", "Produce help message")("version,V", "Display version number and exit")(
        "generate-password-hash", po::value<std::string>()->implicit_value("-"),
        "Generate a password hash that can be used for the TarnelSQL root password")(
        "config,c", path_value(default_config_file), "name of configuration file.");
    _config.add_options()("listen,l", po::value<int>()->default_value(27133),
                          "Port to listen on for incoming MySQL connections.")(
        "uri,u", po::value<std::string>()->default_value("mongodb://localhost:27117/admin"),
        "Connection string for TarnelW instance. Format is mongodb://[username:password@]host[:port].")(
        "threads,t", po::value<int>()->default_value(default_threads()), "Number of threads to use (1 or more)")(
        "max-time-ms", po::value<int>()->default_value(100000),
        "Set the default value of session variable @maxTimeMS.")(
        "root-pwhash", po::value<std::string>(),
        "Hash used for the root password. Leaving this empty disables root logins. Use "
        "--generate-password-hash to generate")("debug", po::bool_switch(), "Enable debug log messages.")(
        "log-file", path_value(default_log_file), "log file name")("log-rotate", po::value<int>()->default_value(4),
                                                                   "number of files to keep when rotating logs")(
        "log-size", po::value<file_size_t>()->default_value(file_size_t(2097152), "2M"), "Maximum size of log file")(
        "lc-messages-dir", path_value(default_messages_dir), "directory that contains the errmsg.sys file");
    _cmdline.add(_generic).add(_config);
}

bool args::parse(int argc, const char* const argv[]) {
    // No positional arguments: without this empty description a stray word would be ignored.
    po::positional_options_description none;
    po::store(po::command_line_parser(argc, argv).options(_cmdline).positional(none).run(), _vm);
    po::notify(_vm);
    read_values();

    if (has("help")) {
        std::cout << "TarnelSQL " << version << "\n\n"
                  << _cmdline << "\n"
                  << utils::korvex_fallbacks_help() << std::endl;
        return true;
    }
    if (has("version")) {
        std::cout << "TarnelSQL " << version;
        if (debug) {
            std::cout << "\nbuild-tag: " << tag << "\nbuild-type: " << build_type << "\nrevision: " << revision;
        }
        std::cout << std::endl;
        return true;
    }
    expand_paths();
    if (has("generate-password-hash")) {
        password = _vm["generate-password-hash"].as<std::string>();
        read_password();
    }
    return false;
}

namespace {

// A configuration file is a few lines: more is a mistake, such as naming a device.
constexpr std::size_t max_config_file_bytes = 1 << 20;

// Stores the options of one configuration file; the reason when it cannot be read.
std::optional<std::string> store_file(const std::string& name, const po::options_description& options,
                                      po::variables_map& vm) {
    std::istringstream file;
    try {
        file.str(utils::file_text(name, max_config_file_bytes));
    } catch (const std::runtime_error& e) {
        return std::string(e.what());
    }
    try {
        po::store(po::parse_config_file(file, options, false), vm);
    } catch (const po::invalid_config_file_syntax&) {
        // The library's message repeats the line, which may hold a connection string's password.
        throw po::error("the configuration file " + name + " holds a line that is not 'name = value'");
    }
    return std::nullopt;
}

}  // namespace

bool args::parse_config_file() {
    if (const auto error = store_file(config_file, _config, _vm)) {
        // A file named on the command line must be there; the default one may be missing.
        if (!_vm["config"].defaulted()) {
            throw std::runtime_error("cannot open the configuration file " + config_file + ": " + *error);
        }
        std::cerr << "Cannot open config file: " << config_file << "\n";
    }
    std::string defaults_name = utils::expand(defaults_file);
    if (store_file(defaults_name, _config, _vm)) std::cerr << "Cannot open defaults file: " << defaults_name << "\n";
    po::notify(_vm);
    read_values();
    expand_paths();
    return true;
}

bool args::verify() {
    if (_num_threads <= 0) {
        std::cerr << "Error: "
                  << "For proper operation at least one thread is required" << std::endl;
        return false;
    }
    if (_num_threads > max_threads) {
        std::cerr << "Error: --threads must be at most " << max_threads << ", not " << _num_threads << std::endl;
        return false;
    }
    for (const int_range& range : int_ranges) {
        const int value = this->*range.member;
        if (value < range.low || value > range.high) {
            std::cerr << "Error: --" << range.option << " must be " << range.what << " from " << range.low << " to "
                      << range.high << ", not " << value << std::endl;
            return false;
        }
    }
    if (root_pwhash.empty() || mysql::protocol::auth::is_sha1(root_pwhash)) return true;
    // The refused value is never shown.
    std::cerr << "Error: "
              << "given root pwhash '" << utils::secret_mask
              << "' is not valid. Must be a 40 characters long hex string" << std::endl;
    return false;
}

bool args::has(const std::string& name) const { return _vm.count(name) > 0; }

void args::read_values() {
    auto text = [this](const char* name, std::string& member) {
        if (has(name)) member = _vm[name].as<std::string>();
    };
    text("uri", uri);
    text("root-pwhash", root_pwhash);
    text("config", config_file);
    text("log-file", log_file);
    text("lc-messages-dir", lc_messages_dir);
    if (has("log-rotate")) log_rotate = _vm["log-rotate"].as<int>();
    if (has("debug")) debug = _vm["debug"].as<bool>();
    if (has("listen")) port = _vm["listen"].as<int>();
    if (has("max-time-ms")) max_time_ms = _vm["max-time-ms"].as<int>();
    if (has("log-size")) log_size = _vm["log-size"].as<file_size_t>();
    if (has("threads")) _num_threads = _vm["threads"].as<int>();
}

void args::expand_paths() {
    config_file = utils::expand(config_file);
    log_file = utils::expand(log_file);
    lc_messages_dir = utils::expand(lc_messages_dir);
}

// A password on the command line is visible to every local user, so "-" (and no value)
// reads it from standard input instead.
void args::read_password() {
    if (password != "-") {
        std::cerr << "Warning: a password given on the command line can be seen by other users; "
                     "give --generate-password-hash without a value to type it instead"
                  << std::endl;
        return;
    }
    std::string line;
    {
        no_echo guard;
        if (guard.active()) std::cerr << "Password: " << std::flush;
        if (!std::getline(std::cin, line)) {
            throw std::runtime_error("no password on standard input: type it, or give it as a line");
        }
    }
    password = line;
}

void validate(boost::any& v, const std::vector<std::string>& values, file_size_t*, int) {
    po::validators::check_first_occurrence(v);
    const std::string& text = po::validators::get_single_string(values);
    std::size_t end = 0;
    unsigned long size = std::stoul(text, &end);
    // stoul reads "-1" as the largest number: a size is never negative.
    if (text.find('-') < end) throw po::invalid_option_value(text);
    int shift = 0;
    if (end < text.size()) {
        switch (std::tolower(static_cast<unsigned char>(text[end]))) {
            case 'k': shift = 10; break;
            case 'm': shift = 20; break;
            case 'g': shift = 30; break;
            default: throw po::invalid_option_value(text);
        }
    }
    if (size > (std::numeric_limits<std::size_t>::max() >> shift)) throw po::invalid_option_value(text);
    v = boost::any(file_size_t(static_cast<std::size_t>(size) << shift));
}

}  // namespace tarnelsql
