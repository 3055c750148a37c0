#pragma once
// The gateway's option set: its options, their parsed values and the steps that read them
// from the command line, the configuration file and the defaults file.
#include <boost/any.hpp>
#include <boost/program_options.hpp>
#include <string>
#include <vector>

#include "types.h"

namespace tarnelsql {

class args {
public:
    args();

    // Parses the command line. True when the caller must exit now (help or version was
    // printed). Option errors propagate as boost::program_options::error.
    bool parse(int argc, const char* const argv[]);
    // Reads the configuration file, then the defaults file; a file that cannot be opened is
    // reported on standard error and skipped.
    bool parse_config_file();
    // False, with a message on standard error, when the gateway must not start.
    bool verify();

    bool has(const std::string& name) const;
    int num_threads() const { return _num_threads; }
    // Whether "generate-password-hash" was given; `password` then holds the clear text.
    bool wants_password_hash() const { return has("generate-password-hash"); }

    std::string uri;
    std::string password;
    std::string root_pwhash;
    std::string config_file;
    std::string log_file;
    std::string lc_messages_dir;
    int log_rotate = 0;
    bool debug = false;
    int port = 0;
    int max_time_ms = 100000;
    file_size_t log_size = 2097152;

private:
    void read_values();
    void expand_paths();
    void read_password();

    int _num_threads = 0;
    boost::program_options::options_description _generic;
    boost::program_options::options_description _config;
    boost::program_options::options_description _cmdline;
    boost::program_options::variables_map _vm;
};

// Reads "log-size": digits with an optional K, M or G suffix in either case.
void validate(boost::any& v, const std::vector<std::string>& values, file_size_t*, int);

}  // namespace tarnelsql
