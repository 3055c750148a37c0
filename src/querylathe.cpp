#include "querylathe.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "config.h"
#include "exception.h"
#include "input_modes.h"
#include "log.h"
#include "mongocxx/instance.h"
#include "mysql/library.h"
#include "query/query.h"
#include "schema/mock_schema.h"
#include "session.h"
#include "utils/text.h"

namespace po = boost::program_options;

namespace tarnelsql {

namespace {

const char* const default_messages_dir = "${KORVEX_BASEDIR}/share/tarnelsql/english";

const char* const exit_status_help =
    "\nExit status: 0 when every statement gave a pipeline, 1 when one or more did not (each has\n"
    "its error line; all are translated), 2 when the run could not start or its output could\n"
    "not be written, 130 on Ctrl-C outside the prompt.";

}  // namespace

po::options_description translator_options() {
    po::options_description options("Allowed options");
    options.add_options()("help,h", "produce help message")(
        "verbose,v", po::bool_switch(), "display debug log messages")("schema", po::value<std::string>(),
                                                                      "read schema from file")(
        "noninteractive", po::bool_switch(), "read statements from standard input")("sql,s", po::value<std::string>(),
                                                                                    "Set SQL statement")(
        "lc-messages-dir",
        po::value<std::string>()->default_value(default_messages_dir, utils::expand(default_messages_dir)),
        "directory with errmsg.sys file");
    return options;
}

command_line parse_command_line(int argc, const char* const argv[]) {
    po::positional_options_description positional;
    positional.add("sql", -1);
    po::variables_map vm;
    po::store(po::command_line_parser(argc, argv).options(translator_options()).positional(positional).run(), vm);
    po::notify(vm);

    command_line line;
    line.help = vm.count("help") > 0;
    line.debug = vm["verbose"].as<bool>();
    line.noninteractive = vm["noninteractive"].as<bool>();
    line.has_sql = vm.count("sql") > 0;
    if (line.has_sql) line.sql = vm["sql"].as<std::string>();
    if (vm.count("schema")) line.schema = vm["schema"].as<std::string>();
    line.lc_messages_dir = vm["lc-messages-dir"].as<std::string>();
    return line;
}

int run(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
    command_line line;
    try {
        line = parse_command_line(argc, argv);
    } catch (const std::exception& e) {
        err << "querylathe: " << e.what() << std::endl;
        return exit_status::cannot_run;
    }
    log::init_console(line.debug);
    if (line.help) {
        out << translator_options() << exit_status_help << std::endl;
        return 1;
    }
    // The schema file is read before the engine starts: a bad file leaves nothing behind.
    std::shared_ptr<schema::mock_schema> catalogue;
    try {
        catalogue = std::make_shared<schema::mock_schema>(line.schema);
    } catch (const std::exception& e) {
        err << "querylathe: " << e.what() << std::endl;
        return exit_status::cannot_run;
    }
    // SIGINT, SIGTERM and SIGHUP remove the engine's data directory and end the run (SIGINT
    // with 130); at the prompt Ctrl-C ends the input as end of input does.
    mysql::library::install_signal_handlers();
    // A closed pipe then fails the write, which ends the run, instead of killing the process
    // before it removed the engine's data directory.
    std::signal(SIGPIPE, SIG_IGN);
    int status = exit_status::translated;
    try {
        mysql::library::init(utils::expand(line.lc_messages_dir));
        status = translate_statements(line, std::move(catalogue), out, err) ? exit_status::translated
                                                                            : exit_status::statement_failed;
    } catch (const std::exception& e) {
        err << "querylathe: " << e.what() << std::endl;
        status = exit_status::cannot_run;
    }
    mysql::library::end();
    log::end();
    return status;
}

bool translate_statements(const command_line& line, std::shared_ptr<schema::mock_schema> catalogue, std::ostream& out,
                          std::ostream& err) {
    mongocxx::instance driver;
    auto configuration = std::make_shared<config>();
    boost::asio::io_context io;
    session context(io, boost::asio::ip::tcp::socket(io), configuration, catalogue);

    bool all_translated = true;
    // Standard input's reader flushes with the blank line it writes after each statement, so
    // a statement's text and that line leave in one write.
    const bool flushed_by_reader = !line.has_sql && line.noninteractive;
    const auto translate = [&](const std::string& sql) {
        // The previous statement's trailing line end may be what failed, so look before too.
        check_written(out);
        all_translated = querylathe(context, sql, out, err) && all_translated;
        if (!flushed_by_reader) out << std::flush;
        check_written(out);
    };
    if (line.has_sql) {
        translate(line.sql);
    } else if (line.noninteractive) {
        run_noninteractive(std::cin, out, translate);
        check_written(out << std::flush);
    } else {
        // A person at the prompt sees each error; the status stays 0 as in MySQL's client.
        run_interactive(utils::expand("~/.querylathe_history"), translate);
        return true;
    }
    return all_translated;
}

bool querylathe(session& session, const std::string& sql, std::ostream& out, std::ostream& err) {
    try {
        const query::query statement(session, sql, true);
        // SET and USE change the session and print nothing.
        const std::string printed = statement.to_string();
        if (!printed.empty()) out << printed << '\n';
        return true;
    } catch (const tarnelsql::exception& e) {
        err << e.to_string() << "\n" << std::flush;
    } catch (const std::exception& e) {
        err << "EXCEPTION: " << e.what() << "\n" << std::flush;
    }
    return false;
}

void check_written(std::ostream& out) {
    if (out.good()) return;
    const int cause = errno;
    throw std::runtime_error(std::string("cannot write the output: ") +
                             (cause != 0 ? std::strerror(cause) : "write error"));
}

}  // namespace tarnelsql
