#pragma once
// The translator's session for tests: no client connection, a configuration (the defaults
// unless one is handed in) and a catalogue. It owns the I/O context it is built on, so a
// test holds one object where it would hold the session.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>
#include <utility>

#include "args.h"
#include "config.h"
#include "schema/mock_schema.h"
#include "session.h"

namespace tarnelsql {

// The gateway's configuration for the backend at `uri`, as its command line gives it.
inline std::shared_ptr<config> config_for(const std::string& uri) {
    const std::string words[] = {"querylathe-gateway", "--uri", uri};
    const char* argv[] = {words[0].c_str(), words[1].c_str(), words[2].c_str()};
    args options;
    options.parse(3, argv);
    return std::make_shared<config>(options);
}

namespace test_detail {
// A base of its own: the context exists before the session that is built on it.
struct io_owner {
    boost::asio::io_context io;
};
}  // namespace test_detail

class test_session : private test_detail::io_owner, public session {
public:
    explicit test_session(std::shared_ptr<schema::schema> catalogue,
                          std::shared_ptr<config> cfg = std::make_shared<config>())
        : session(io, boost::asio::ip::tcp::socket(io), std::move(cfg), std::move(catalogue)) {}
    // The catalogue read from a schema file ("" for an empty one).
    explicit test_session(const std::string& schema_file, std::shared_ptr<config> cfg = std::make_shared<config>())
        : test_session(std::make_shared<schema::mock_schema>(schema_file), std::move(cfg)) {}
};

}  // namespace tarnelsql
