// The backend user store through a gateway session, against the stand-in server.
#include <gtest/gtest.h>

#include "config.h"
#include "exception.h"
#include "mongocxx/instance.h"
#include "mysql/auth.h"
#include "session.h"
#include "standin_process.h"

namespace tarnelsql {
namespace {

class session_users : public ::testing::Test {
protected:
    // The default argument lets GoogleTest construct the fixture without parameters, while a
    // derived fixture can pass other users.
    explicit session_users(const std::string& fixture = R"({"users": [{"user": "alice", "pwd": "secret"}]})")
        : server(fixture) {
        // The driver needs its instance before any client object is made.
        mongocxx::instance::current();
        args options;
        // The address comes from the running server, so the server is started in the initialiser
        // list above.
        options.uri = server.uri();
        cfg = std::make_shared<config>(options);
        // The socket is never connected: the tests call the session's methods directly.
        s = std::make_shared<session>(io, boost::asio::ip::tcp::socket(io), cfg);
    }
    // Commands logged since `from`, by name.
    std::vector<std::string> names_since(std::size_t from) const {
        std::vector<std::string> names;
        const auto log = server.command_log();
        for (std::size_t i = from; i < log.size(); ++i) {
            // 15 is the length of the text searched for, so `start` lands on the first letter of
            // the command name, which runs up to the next quote.
            const auto start = log[i].find("\"command\" : { \"") + 15;
            names.push_back(log[i].substr(start, log[i].find('"', start) - start));
        }
        return names;
    }
    // Sets the login state directly, without a handshake.
    void as(const std::string& user) {
        s->_username = user;
        s->_authenticated = true;
    }

    standin::standin_process server;
    // Declared before the session, so it is destroyed after it. The session's socket needs its
    // io_context until then.
    boost::asio::io_context io;
    std::shared_ptr<config> cfg;
    std::shared_ptr<session> s;
};

TEST_F(session_users, only_root_creates_users_and_nothing_is_sent_otherwise) {
    as("alice");
    EXPECT_THROW(s->create_user("zed", "pw", "%"), no_permission_to_create_user);
    // The permission check comes before the lookup of the user, so even usersInfo is not sent.
    EXPECT_TRUE(server.command_log().empty());
}

TEST_F(session_users, an_existing_user_is_refused_before_any_change) {
    as("root");
    EXPECT_THROW(s->create_user("alice", "pw", "%"), user_already_exists);
    EXPECT_EQ(names_since(0), std::vector<std::string>({"usersInfo"}));
}

TEST_F(session_users, a_user_for_any_host_gets_the_default_role_created_once) {
    as("root");
    s->create_user("zed", "pw", "%");
    EXPECT_EQ(names_since(0),
              std::vector<std::string>({"usersInfo", "rolesInfo", "createRole", "update", "createUser"}));
    // Marks where the second call's commands begin. The role exists by then, so createRole is
    // missing from them.
    const auto after_first = server.command_log().size();
    s->create_user("yan", "pw", "%");
    EXPECT_EQ(names_since(after_first), std::vector<std::string>({"usersInfo", "rolesInfo", "update", "createUser"}));

    const auto user = s->backend_get_user("zed");
    const std::string hash(user.view()["customData"]["mysql_hash"].get_utf8().value);
    EXPECT_TRUE(mysql::protocol::auth::is_sha1(hash));
    // The stored hash is SHA-1 applied twice to the password, written as text.
    EXPECT_EQ(hash, mysql::protocol::auth::to_string(mysql::protocol::auth::sha1(mysql::protocol::auth::sha1("pw"))));
    EXPECT_EQ(std::string(user.view()["credentials"]["MONGODB-CR"].get_utf8().value),
              mysql::protocol::auth::to_string(mysql::protocol::auth::md5("zed:mongo:pw")));
}

TEST_F(session_users, another_host_part_is_the_role_unchecked) {
    as("root");
    s->create_user("zed", "pw", "reporting");
    EXPECT_EQ(names_since(0), std::vector<std::string>({"usersInfo", "update", "createUser"}));
    // The last command logged is createUser, and its role is the host argument unchanged.
    EXPECT_NE(server.command_log().back().find(R"("roles" : [ "reporting" ])"), std::string::npos);
}

TEST_F(session_users, unknown_users_and_roles_read_as_empty_documents) {
    EXPECT_TRUE(s->backend_get_user("nobody").view().empty());
    EXPECT_TRUE(s->backend_get_role("nothing").view().empty());
    EXPECT_FALSE(s->backend_get_user("alice").view().empty());
}

}  // namespace
}  // namespace tarnelsql
