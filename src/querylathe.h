#pragma once
// The translator program: its command line and start-up.
#include <boost/program_options.hpp>
#include <iosfwd>
#include <string>

namespace tarnelsql {

class session;

// The translator's settings, as given on its command line.
struct command_line {
    bool help = false;
    bool debug = false;           // "verbose"
    bool noninteractive = false;
    bool has_sql = false;         // "sql" or the positional statement was given
    std::string sql;
    std::string schema;
    std::string lc_messages_dir;
};

// The options the help lists under "Allowed options".
boost::program_options::options_description translator_options();

// Parses the command line; option errors propagate as boost::program_options::error.
command_line parse_command_line(int argc, const char* const argv[]);

// The whole program: parses the command line, sets up console logging, prints the help
// (status 1) or runs. A command-line error is one line on `err` and status 2.
int run(int argc, const char* const argv[], std::ostream& out, std::ostream& err);

// Builds the driver instance, the configuration, the schema catalogue and the session, then
// runs the input mode the command line chose. Throws when the schema file cannot be loaded.
void translate_statements(const command_line& line, std::ostream& out, std::ostream& err);

// Translates one statement: its printed form on `out`, or one error line on `err`.
void querylathe(session& session, const std::string& sql, std::ostream& out, std::ostream& err);

}  // namespace tarnelsql
