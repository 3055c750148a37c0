#pragma once
// The command byte of a client packet. The numbers are the protocol's (and the embedded
// engine's enum_server_command), kept here so that no header of ours includes the engine's.
#include <cstdint>

namespace tarnelsql {
namespace mysql {
namespace protocol {

enum class command : uint8_t {
    sleep = 0,
    quit = 1,
    init_db = 2,
    query = 3,
    field_list = 4,
    create_db = 5,
    drop_db = 6,
    refresh = 7,
    shutdown = 8,
    statistics = 9,
    process_info = 10,
    connect = 11,
    process_kill = 12,
    debug = 13,
    ping = 14,
    time = 15,
    delayed_insert = 16,
    change_user = 17,
    binlog_dump = 18,
    table_dump = 19,
    connect_out = 20,
    register_slave = 21,
    stmt_prepare = 22,
    stmt_execute = 23,
    stmt_send_long_data = 24,
    stmt_close = 25,
    stmt_reset = 26,
    set_option = 27,
    stmt_fetch = 28,
    daemon = 29,
    unimplemented = 30,
    reset_connection = 31,
    stmt_bulk_execute = 250,
};

}  // namespace protocol
}  // namespace mysql
}  // namespace tarnelsql
