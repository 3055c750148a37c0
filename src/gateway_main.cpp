// querylathe-gateway: accepts MySQL clients on 127.0.0.1 and answers them from a TarnelW
// server.
#include <iostream>
#include <memory>

#include "args.h"
#include "config.h"
#include "gateway/server.h"
#include "log.h"
#include "mongocxx/instance.h"
#include "mysql/auth.h"
#include "mysql/library.h"

// Settles the options first, then starts the engine library, the driver and the listener, and
// takes them down in reverse order.
int main(int argc, char** argv) {
    using namespace tarnelsql;
    mongocxx::instance::no_shared_counters();
    args options;
    try {
        if (options.parse(argc, argv)) return 0;
        // Answered before the configuration file is read and the options are verified, so printing
        // a hash depends on neither.
        if (options.wants_password_hash()) {
            mysql::protocol::auth::print_hash(options);
            return 0;
        }
        options.parse_config_file();
        if (!options.verify()) return 1;
        log::init(options.log_file, options.debug, options.log_rotate, options.log_size.s);
    } catch (const std::exception& e) {
        // Failures up to here go to standard error alone, since the log may not be set up yet.
        std::cerr << "querylathe-gateway: " << e.what() << std::endl;
        return 1;
    }

    mysql::library::init(options.lc_messages_dir);
    int status = 0;
    {
        // The inner block makes the listener, the configuration and then the driver go before the
        // library ends below.
        mongocxx::instance driver;
        try {
            auto configuration = std::make_shared<config>(options);
            gateway::server listener(configuration, options.port);
            listener.run(options.num_threads());
        } catch (const std::exception& e) {
            LOG(ERROR) << "Gateway stopped: " << e.what();
            std::cerr << "querylathe-gateway: " << e.what() << std::endl;
            status = 1;
        }
    }
    mysql::library::end();
    log::end();
    log::flush();
    return status;
}
