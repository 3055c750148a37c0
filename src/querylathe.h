#pragma once
// The translator program: its command line and start-up.
#include <boost/program_options.hpp>
#include <iosfwd>
#include <memory>
#include <string>

namespace tarnelsql {

class session;
namespace schema {
class mock_schema;
}

// The translator's settings, as given on its command line.
struct command_line {
    bool help = false;
    bool debug = false;  // "verbose"
    bool noninteractive = false;
    bool has_sql = false;  // "sql" or the positional statement was given
    std::string sql;
    std::string schema;
    std::string lc_messages_dir;
};

// The options the help lists under "Allowed options".
boost::program_options::options_description translator_options();

// Parses the command line; option errors propagate as boost::program_options::error.
command_line parse_command_line(int argc, const char* const argv[]);

// The program's exit statuses besides the help's 1 (and 130 for Ctrl-C outside the prompt).
namespace exit_status {
constexpr int translated = 0;        // every statement gave a pipeline
constexpr int statement_failed = 1;  // one or more gave an error line; all were translated
constexpr int cannot_run = 2;        // command line, schema file, engine start or output failed
}  // namespace exit_status

// The whole program: parses the command line, sets up console logging, prints the help
// (status 1) or runs. A command-line error is one line on `err` and status 2.
int run(int argc, const char* const argv[], std::ostream& out, std::ostream& err);

// Builds the driver instance, the configuration and the session over `catalogue`, then runs
// the input mode the command line chose. False when a statement of the command line or of
// standard input failed (the prompt's never count). Throws when `out` cannot be written.
bool translate_statements(const command_line& line, std::shared_ptr<schema::mock_schema> catalogue, std::ostream& out,
                          std::ostream& err);

// Translates one statement: its printed form on `out` (true), left for the caller to flush,
// or one error line on `err`, flushed.
bool querylathe(session& session, const std::string& sql, std::ostream& out, std::ostream& err);

// Throws std::runtime_error naming the cause when `out` failed a write (a full disk, a closed
// pipe), so the run ends at once.
void check_written(std::ostream& out);

}  // namespace tarnelsql
