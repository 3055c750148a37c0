#include "querylathe.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <iostream>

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

}  // namespace

po::options_description translator_options() {
    po::options_description options("Allowed options");
    options.add_options()
        ("help,h", "produce help message")
        ("verbose,v", po::bool_switch(), "display debug log messages")
        ("schema", po::value<std::string>(), "read schema from file")
        ("noninteractive", po::bool_switch(), "read statements from standard input")
        ("sql,s", po::value<std::string>(), "Set SQL statement")
        ("lc-messages-dir", po::value<std::string>()->default_value(default_messages_dir),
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
        return 2;
    }
    log::init_console(line.debug);
    if (line.help) {
        out << translator_options() << std::endl;
        return 1;
    }
    // Ctrl-C, SIGTERM and SIGHUP remove the engine's data directory; at the prompt Ctrl-C
    // ends the input as end of input does.
    // The schema file is read before the engine starts: a bad file leaves nothing behind.
    std::shared_ptr<schema::mock_schema> catalogue;
    try {
        catalogue = std::make_shared<schema::mock_schema>(line.schema);
    } catch (const std::exception& e) {
        err << "querylathe: " << e.what() << std::endl;
        return 2;
    }
    mysql::library::install_signal_handlers(0);
    mysql::library::init(utils::expand(line.lc_messages_dir));
    try {
        translate_statements(line, std::move(catalogue), out, err);
    } catch (const std::exception& e) {
        err << "querylathe: " << e.what() << std::endl;
        mysql::library::end();
        return 2;
    }
    mysql::library::end();
    log::end();
    return 0;
}

void translate_statements(const command_line& line, std::shared_ptr<schema::mock_schema> catalogue,
                          std::ostream& out, std::ostream& err) {
    mongocxx::instance driver;
    auto configuration = std::make_shared<config>();
    boost::asio::io_context io;
    session context(io, boost::asio::ip::tcp::socket(io), configuration, catalogue);

    const auto translate = [&](const std::string& sql) { querylathe(context, sql, out, err); };
    if (line.has_sql) {
        translate(line.sql);
    } else if (line.noninteractive) {
        run_noninteractive(std::cin, out, translate);
    } else {
        run_interactive(utils::expand("~/.querylathe_history"), translate);
    }
}

void querylathe(session& session, const std::string& sql, std::ostream& out, std::ostream& err) {
    try {
        const query::query statement(session, sql, true);
        const std::string text = statement.to_string();
        out << text << "\n" << std::flush;
    } catch (const tarnelsql::exception& e) {
        err << e.to_string() << "\n" << std::flush;
    } catch (const std::exception& e) {
        err << "EXCEPTION: " << e.what() << "\n" << std::flush;
    }
}

}  // namespace tarnelsql
