#include <gtest/gtest.h>
#include <mongoc/mongoc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bsoncxx/builder.h"
#include "bsoncxx/json.h"
#include "exception.h"
#include "mongocxx/client.h"
#include "mongocxx/exception.h"
#include "mongocxx/instance.h"
#include "tarneld_version.h"
#include "utils/backend.h"
#include "utils/secret_mask.h"
#include "utils/server_version.h"

namespace tarnelsql {
namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_array;
using bsoncxx::builder::basic::make_document;
using bsoncxx::builder::basic::sub_document;

std::string compact(bsoncxx::document::view v) { return bsoncxx::to_json(v); }

// A port on 127.0.0.1 that nothing listens on: bound, read back and closed again.
int closed_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    close(fd);
    return ntohs(addr.sin_port);
}

mongocxx::uri absent_server() {
    return mongocxx::uri("mongodb://127.0.0.1:" + std::to_string(closed_port()) +
                         "/admin?serverSelectionTimeoutMS=200&connectTimeoutMS=200");
}

TEST(reply_failure, ok_values) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(utils::reply_failure(make_document(kvp("ok", true))));
    EXPECT_FALSE(utils::reply_failure(make_document(kvp("ok", 1))));
    EXPECT_FALSE(utils::reply_failure(make_document(kvp("ok", 1.0))));
    struct refused {
        bsoncxx::document::value reply;
        std::string text;
    };
    const refused cases[] = {
        {make_document(kvp("ok", false)), "{\n    \"ok\" : false\n}"},
        {make_document(kvp("ok", 0)), "{\n    \"ok\" : 0\n}"},
        {make_document(kvp("ok", 2)), "{\n    \"ok\" : 2\n}"},
        {make_document(kvp("ok", 0.5)), "{\n    \"ok\" : 0.5\n}"},
        {make_document(kvp("ok", nan)), "{\n    \"ok\" : nan\n}"},
        {make_document(kvp("ok", 1L)), "Wrong type returned for 'ok' key: {\n    \"ok\" : 1\n}"},
        {make_document(kvp("ok", "1")), "Wrong type returned for 'ok' key: {\n    \"ok\" : \"1\"\n}"},
        {make_document(kvp("errmsg", "no")),
         "Missing 'ok' key in response from backend: {\n    \"errmsg\" : \"no\"\n}"},
        {make_document(kvp("ok", 0), kvp("pwd", "secret")), "{\n    \"ok\" : 0, \n    \"pwd\" : \"********\"\n}"},
    };
    for (const auto& c : cases) {
        const auto failure = utils::reply_failure(c.reply);
        ASSERT_TRUE(failure) << compact(c.reply);
        EXPECT_EQ(*failure, c.text);
    }
}

TEST(mask, secrets_masked_at_any_depth_and_inside_arrays) {
    const auto command = make_document(
        kvp("createUser", "bob"), kvp("pwd", "digest"),
        kvp("customData", [](sub_document d) { d.append(kvp("mysql_hash", "ABC"), kvp("note", "kept")); }),
        kvp("roles", make_array("readWrite")));
    EXPECT_EQ(compact(utils::masked(command)),
              R"({ "createUser" : "bob", "pwd" : "********", "customData" : { "mysql_hash" : "********", )"
              R"("note" : "kept" }, "roles" : [ "readWrite" ] })");

    const auto user =
        make_document(kvp("user", "bob"), kvp("credentials", make_document(kvp("MONGODB-CR", "x"))),
                      kvp("customData", make_document(kvp("mysql_hash", "ABC"))),
                      kvp("mysql_hash", "outside customData"), kvp("nested", make_document(kvp("key", 7))));
    const auto reply =
        make_document(kvp("users", make_array(user.view(), make_array(make_document(kvp("pwd", 1))))), kvp("ok", 1));
    EXPECT_EQ(compact(utils::masked(reply)),
              R"({ "users" : [ { "user" : "bob", "credentials" : "********", "customData" : { "mysql_hash" : )"
              R"("********" }, "mysql_hash" : "outside customData", "nested" : { "key" : "********" } }, )"
              R"([ { "pwd" : "********" } ] ], "ok" : 1 })");
    // Below customData the hash is masked however deep, in arrays too.
    const auto nested =
        make_document(kvp("customData", make_document(kvp("old", make_document(kvp("mysql_hash", "A"))),
                                                      kvp("list", make_array(make_document(kvp("mysql_hash", "B")))))));
    EXPECT_EQ(compact(utils::masked(nested)),
              R"({ "customData" : { "old" : { "mysql_hash" : "********" }, "list" : [ { "mysql_hash" : )"
              R"("********" } ] } })");
    // The original is left as it was.
    EXPECT_EQ(std::string(reply.view()["users"][0u]["customData"]["mysql_hash"].get_utf8().value), "ABC");
}

TEST(tarneld_version, comparisons_and_printed_form) {
    const version_t low{1, 4, 0, 3934}, high{99, 99, 99, 999};
    EXPECT_TRUE(low < high && low <= high && high > low && high >= low && low != high);
    EXPECT_TRUE((version_t{1, 4, 0, 3934} == low));
    EXPECT_TRUE((version_t{1, 4, 0, 0} < low));
    EXPECT_TRUE((version_t{-1, 9, 9, 9} < version_t{0, 0, 0, 0}));
    std::ostringstream out;
    out << low << " " << version_t{1, 4, 0, 0} << " " << version_t{5, 1, 0, -3};
    EXPECT_EQ(out.str(), "1.4.0-3934 1.4.0 5.1.0");
    ASSERT_EQ(tarneld_versions.size(), 1u);
    EXPECT_EQ(tarneld_versions.front().first, low);
    EXPECT_EQ(tarneld_versions.front().second, high);
}

TEST(tarneld_version, parsing) {
    struct row {
        std::string text;
        version_t expected;
    };
    const row accepted[] = {
        {"v5.1.0-1234", {5, 1, 0, 1234}}, {"v1.4.0-3934", {1, 4, 0, 3934}}, {"v1.4.0", {1, 4, 0, 0}},
        {"v5..1..0", {5, 1, 0, 0}},       {"v5.1.0-beta", {5, 1, 0, 0}},    {"v5.1.0-7-rc.2", {5, 1, 0, 7}},
        {"v 5.+1.0x", {5, 1, 0, 0}},
    };
    for (const auto& r : accepted) EXPECT_EQ(utils::parse_tarneld_version(r.text), r.expected) << r.text;

    const std::pair<std::string, std::string> refused[] = {
        {"5.1.0", "Unknown backend: TarnelW version does not start with a 'v'"},
        {"", "Unknown backend: TarnelW version does not start with a 'v'"},
        {"v5.1", "Unknown backend: TarnelW version must have at least major, minor and patch parts."},
        {"v", "Unknown backend: TarnelW version must have at least major, minor and patch parts."},
    };
    for (const auto& [text, message] : refused) {
        try {
            utils::parse_tarneld_version(text);
            ADD_FAILURE() << text;
        } catch (const unknown_backend& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    EXPECT_THROW(utils::parse_tarneld_version("vX.1.0"), std::invalid_argument);
    EXPECT_THROW(utils::parse_tarneld_version("v99999999999.1.0"), std::out_of_range);
}

TEST(driver_errors, one_fixed_text_per_libmongoc_domain) {
    const std::pair<int, const char*> domains[] = {
        {MONGOC_ERROR_CLIENT, "Client error"},
        {MONGOC_ERROR_STREAM, "Connection error"},
        {MONGOC_ERROR_PROTOCOL, "Wire protocol error"},
        {MONGOC_ERROR_CURSOR, "Cursor error"},
        {MONGOC_ERROR_QUERY, "Query failure"},
        {MONGOC_ERROR_INSERT, "Insert error"},
        {MONGOC_ERROR_SASL, "SASL authentication error"},
        {MONGOC_ERROR_BSON, "Invalid BSON"},
        {MONGOC_ERROR_MATCHER, "Matcher error"},
        {MONGOC_ERROR_NAMESPACE, "Invalid namespace"},
        {MONGOC_ERROR_COMMAND, "Invalid command"},
        {MONGOC_ERROR_COLLECTION, "Collection error"},
        {MONGOC_ERROR_GRIDFS, "GridFS error"},
        {MONGOC_ERROR_SCRAM, "SCRAM authentication error"},
        {MONGOC_ERROR_SERVER_SELECTION, "Server selection error"},
        {MONGOC_ERROR_WRITE_CONCERN, "Write concern error"},
        {MONGOC_ERROR_SERVER, "Server error"},
        {MONGOC_ERROR_TRANSACTION, "Transaction error"},
        {MONGOC_ERROR_CLIENT_SIDE_ENCRYPTION, "Client-side encryption error"},
        {MONGOC_ERROR_POOL, "Client pool error"},
        {0, "Unknown driver error"},
        {999, "Unknown driver error"},
    };
    for (const auto& [domain, text] : domains) {
        EXPECT_EQ(mongocxx::make_libmongoc_error_code(domain).message(), text) << domain;
    }
    EXPECT_STREQ(mongocxx::libmongoc_category().name(), "libmongoc");
}

TEST(parse_exception, server_reply_masked_on_one_line) {
    const mongocxx::operation_exception e(
        mongocxx::make_libmongoc_error_code(MONGOC_ERROR_SERVER), "bad user",
        make_document(kvp("ok", 0), kvp("errmsg", "bad user"), kvp("code", 11), kvp("pwd", "hunter2")));
    int32_t code = 0;
    std::string state, message;
    utils::parse_exception(e, code, state, message);
    EXPECT_EQ(code, 1105);
    EXPECT_EQ(state, "TLX01");
    EXPECT_EQ(message,
              "TarnelW server error: { \"ok\" : 0, \"errmsg\" : \"bad user\", \"code\" : 11, \"pwd\" : \"********\" }"
              " ERROR: Server error.  bad user");
}

TEST(parse_exception, other_driver_error_starts_with_a_blank) {
    const mongocxx::exception e(mongocxx::error_code::k_cannot_create_client, "cannot create a backend client: x");
    int32_t code = 0;
    std::string state, message;
    utils::parse_exception(e, code, state, message);
    EXPECT_EQ(code, 1105);
    EXPECT_EQ(state, "TLX01");
    EXPECT_EQ(message, " ERROR: the backend client cannot be created.  cannot create a backend client: x");
}

TEST(absent_server, command_fails_as_a_driver_error_mapped_to_1105) {
    mongocxx::instance::current();
    mongocxx::client client(absent_server());
    try {
        utils::run_tarneld_command(client["admin"], make_document(kvp("buildInfo", 1)));
        FAIL() << "no error";
    } catch (const mongocxx::operation_exception& e) {
        EXPECT_FALSE(e.raw_server_error());
        EXPECT_EQ(e.code(), mongocxx::make_libmongoc_error_code(MONGOC_ERROR_SERVER_SELECTION));
        int32_t code = 0;
        std::string state, message;
        utils::parse_exception(e, code, state, message);
        EXPECT_EQ(code, 1105);
        EXPECT_EQ(state, "TLX01");
        const std::string start = "TarnelW server error:  ERROR: Server selection error.  ";
        EXPECT_EQ(message.substr(0, start.size()), start) << message;
        EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
    }
}

TEST(absent_server, reads_fail_when_made_never_as_an_empty_result) {
    mongocxx::instance::current();
    mongocxx::client client(absent_server());
    auto table = client["test"]["orders"];
    EXPECT_THROW(table.find(make_document()), mongocxx::operation_exception);
    EXPECT_THROW(table.find_one(make_document()), mongocxx::operation_exception);
    EXPECT_THROW(table.aggregate(mongocxx::pipeline().limit(1)), mongocxx::operation_exception);
    EXPECT_THROW(table.replace_one(make_document(kvp("_id", 1)), make_document(kvp("_id", 1)),
                                   mongocxx::options::replace().upsert(true)),
                 mongocxx::operation_exception);
    EXPECT_THROW(table.drop(), mongocxx::operation_exception);
    EXPECT_THROW(utils::verify_tarneld_version(client["admin"]), mongocxx::operation_exception);
}

}  // namespace
}  // namespace tarnelsql
