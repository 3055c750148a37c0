#include "querylathe.h"

#include <iostream>

#include "log.h"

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
    // The engine, the configuration, the schema catalogue, the session and the input modes
    // start here.
    return 0;
}

}  // namespace tarnelsql
