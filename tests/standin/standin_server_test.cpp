// tarnelw_standin spoken to through libmongoc, each test with its own server.
#include <gtest/gtest.h>
#include <mongoc/mongoc.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "bson_read.h"
#include "document.h"
#include "standin_process.h"
#include "state.h"

namespace standin {
namespace {

class mongoc_environment : public testing::Environment {
public:
    void SetUp() override { mongoc_init(); }
    void TearDown() override { mongoc_cleanup(); }
};

const auto* const registered = testing::AddGlobalTestEnvironment(new mongoc_environment);

const char* const fixture = R"({
  "databases": {
    "test": {
      "t1": [{"_id": 1, "a": 1}, {"_id": 2, "a": 2}, {"_id": 3, "a": 3}, {"_id": 4, "a": 4}, {"_id": 5, "a": 5}],
      "t2": [{"_id": 9, "a": 3}, {"_id": 8, "a": 6}],
      "system.information_schema.columns": [
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "a", "raw_type": 16},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "b", "raw_type": 2},
        {"table_schema": "other", "table_name": "u", "raw_column_name": "c", "raw_type": 1}],
      "system.information_schema.tables": [
        {"table_schema": "test", "table_name": "t1", "table_rows": 5}],
      "$cmd.sys.inprog": [{"inprog": [{"opid": 7, "active": true, "op": "query", "ns": "test.t1"}]}]
    }
  },
  "users": [
    {"user": "alice", "db": "admin", "pwd": "secret", "customData": {"mysql_hash": "0123456789abcdef0123456789abcdef01234567"},
     "roles": ["tarnelSqlUser"]},
    {"user": "bob", "credentials": {"MONGODB-CR": "00112233445566778899aabbccddeeff"}}
  ],
  "roles": [{"role": "tarnelSqlUser", "db": "admin", "privileges": [], "roles": []}],
  "buildInfo": {"version": "4.0.3", "tarneldb": true, "tarnelVersion": "v2.1.0", "debug": true}
})";

struct client_deleter {
    void operator()(mongoc_client_t* client) const { mongoc_client_destroy(client); }
};
using client_ptr = std::unique_ptr<mongoc_client_t, client_deleter>;

struct collection_deleter {
    void operator()(mongoc_collection_t* collection) const { mongoc_collection_destroy(collection); }
};
using collection_ptr = std::unique_ptr<mongoc_collection_t, collection_deleter>;

struct command_result {
    bool ok;
    document reply;
    bson_error_t error;
};

class standin_server : public testing::Test {
protected:
    explicit standin_server(const std::string& fixture_json = fixture) : _server(fixture_json) {
        std::string uri = _server.uri() + "?serverSelectionTimeoutMS=10000";
        _client.reset(mongoc_client_new(uri.c_str()));
    }

    command_result run(const char* db, const std::string& json) {
        document command = document::from_json(json);
        command_result result{false, document(), {}};
        bson_t reply;
        result.ok = mongoc_client_command_simple(_client.get(), db, command.get(), nullptr, &reply, &result.error);
        result.reply = document(&reply);
        bson_destroy(&reply);
        return result;
    }

    collection_ptr collection(const char* db, const char* name) {
        return collection_ptr(mongoc_client_get_collection(_client.get(), db, name));
    }

    // Every document of a cursor; fails the test when the cursor reports an error.
    static std::vector<document> drain(mongoc_cursor_t* cursor, bson_error_t* error = nullptr) {
        std::vector<document> documents;
        const bson_t* doc;
        for (int i = 0; i < 1000 && mongoc_cursor_next(cursor, &doc); ++i) documents.emplace_back(doc);
        bson_error_t local;
        bool failed = mongoc_cursor_error(cursor, error ? error : &local);
        mongoc_cursor_destroy(cursor);
        if (!error) {
            EXPECT_FALSE(failed) << local.message;
        }
        return documents;
    }

    // The logged commands of one name, as documents {"db", "user", "command"}.
    std::vector<document> logged(const std::string& name) {
        std::vector<document> found;
        for (const std::string& line : _server.command_log()) {
            document entry = document::from_json(line);
            if (first_key(document_field(entry.get(), "command").get()) == name) found.push_back(entry);
        }
        return found;
    }

    standin_process _server;
    client_ptr _client;
};

TEST_F(standin_server, answers_the_handshake_and_ping) {
    command_result result = run("admin", R"({"ping": 1})");
    ASSERT_TRUE(result.ok) << result.error.message;
    auto pings = logged("ping");
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(string_field(pings[0].get(), "db"), "admin");
    EXPECT_EQ(string_field(pings[0].get(), "command.$db"), "admin");
    EXPECT_EQ(string_field(pings[0].get(), "user"), "");
    // No session id: the handshake announces no logical sessions.
    EXPECT_EQ(document_field(pings[0].get(), "command.lsid").to_json(), "{ }");
}

TEST_F(standin_server, answers_build_info_from_the_fixture) {
    command_result result = run("admin", R"({"buildInfo": 1})");
    ASSERT_TRUE(result.ok) << result.error.message;
    EXPECT_EQ(string_field(result.reply.get(), "tarnelVersion"), "v2.1.0");
    EXPECT_TRUE(bool_field(result.reply.get(), "tarneldb", false));
    EXPECT_TRUE(bool_field(result.reply.get(), "debug", false));
}

TEST_F(standin_server, serves_an_aggregate_cursor_over_several_batches) {
    document pipeline = document::from_json(R"({"p": [{"$match": {"a": {"$gte": 2}}}, {"$sort": {"a": -1}}]})");
    document pipeline_array = document_field(pipeline.get(), "p");
    document opts = document::from_json(R"({"batchSize": 2, "maxTimeMS": 5000})");
    auto t1 = collection("test", "t1");
    std::vector<document> rows =
        drain(mongoc_collection_aggregate(t1.get(), MONGOC_QUERY_NONE, pipeline_array.get(), opts.get(), nullptr));

    std::vector<int64_t> values;
    for (const document& row : rows) values.push_back(int_field(row.get(), "a", -1));
    EXPECT_EQ(values, (std::vector<int64_t>{5, 4, 3, 2}));
    auto aggregates = logged("aggregate");
    ASSERT_EQ(aggregates.size(), 1u);
    EXPECT_EQ(int_field(aggregates[0].get(), "command.maxTimeMS", 0), 5000);
    EXPECT_EQ(document_field(aggregates[0].get(), "command.pipeline").to_json(), pipeline_array.to_json());
    EXPECT_EQ(logged("getMore").size(), 1u);
}

TEST_F(standin_server, kills_a_cursor_the_client_leaves) {
    document pipeline = document::from_json("{}");
    document opts = document::from_json(R"({"batchSize": 1})");
    auto t1 = collection("test", "t1");
    mongoc_cursor_t* cursor =
        mongoc_collection_aggregate(t1.get(), MONGOC_QUERY_NONE, pipeline.get(), opts.get(), nullptr);
    const bson_t* doc;
    ASSERT_TRUE(mongoc_cursor_next(cursor, &doc));
    mongoc_cursor_destroy(cursor);
    ASSERT_TRUE(run("admin", R"({"ping": 1})").ok);
    EXPECT_EQ(logged("killCursors").size(), 1u);
}

TEST_F(standin_server, finds_in_the_information_schema_with_a_projection) {
    auto columns = collection("test", "system.information_schema.columns");
    document filter = document::from_json(R"({"table_schema": "test"})");
    document opts = document::from_json(R"({"projection": {"_id": 0, "raw_column_name": 1, "raw_type": 1}})");
    std::vector<document> rows =
        drain(mongoc_collection_find_with_opts(columns.get(), filter.get(), opts.get(), nullptr));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].to_json(), document::from_json(R"({"raw_column_name": "a", "raw_type": 16})").to_json());

    auto tables = collection("test", "system.information_schema.tables");
    document all = document::from_json("{}");
    EXPECT_EQ(drain(mongoc_collection_find_with_opts(tables.get(), all.get(), nullptr, nullptr)).size(), 1u);
}

TEST_F(standin_server, find_one_sends_a_limit_of_one) {
    auto t1 = collection("test", "t1");
    document filter = document::from_json("{}");
    document opts = document::from_json(R"({"limit": 1})");
    EXPECT_EQ(drain(mongoc_collection_find_with_opts(t1.get(), filter.get(), opts.get(), nullptr)).size(), 1u);
    auto finds = logged("find");
    ASSERT_EQ(finds.size(), 1u);
    EXPECT_EQ(int_field(finds[0].get(), "command.limit", 0), 1);
}

struct login_case {
    const char* user;
    const char* credential;  // what the client believes the stored credential is
    bool succeeds;
};

std::ostream& operator<<(std::ostream& out, const login_case& c) { return out << c.user << " with " << c.credential; }

class standin_login : public standin_server, public testing::WithParamInterface<login_case> {};

TEST_P(standin_login, authenticates_with_mongodb_cr) {
    command_result nonce_reply = run("admin", R"({"getnonce": true})");
    ASSERT_TRUE(nonce_reply.ok) << nonce_reply.error.message;
    std::string nonce = string_field(nonce_reply.reply.get(), "nonce");
    ASSERT_FALSE(nonce.empty());
    std::string key = md5_hex(nonce + GetParam().user + GetParam().credential);
    command_result result =
        run("admin", std::string(R"({"authenticate": 1, "user": ")") + GetParam().user + R"(", "nonce": ")" + nonce +
                         R"(", "mechanism": "MONGODB-CR", "key": ")" + key + R"("})");
    EXPECT_EQ(result.ok, GetParam().succeeds) << result.reply.to_json();
    if (!GetParam().succeeds) {
        EXPECT_EQ(result.error.code, 18u);
        EXPECT_STREQ(result.error.message, "auth failed");
    }
    ASSERT_TRUE(run("admin", R"({"ping": 1})").ok);
    EXPECT_EQ(string_field(logged("ping").at(0).get(), "user"), GetParam().succeeds ? GetParam().user : "");
}

INSTANTIATE_TEST_SUITE_P(cases, standin_login,
                         testing::Values(login_case{"alice", "c2fd4f8ec6a8d1dfef1b1d5ba1a22e8a", false},
                                         login_case{"bob", "00112233445566778899aabbccddeeff", true},
                                         login_case{"bob", "ffffffffffffffffffffffffffffffff", false},
                                         login_case{"nobody", "00112233445566778899aabbccddeeff", false}));

TEST_F(standin_server, alice_logs_in_with_the_credential_of_her_password) {
    command_result nonce_reply = run("admin", R"({"getnonce": true})");
    std::string nonce = string_field(nonce_reply.reply.get(), "nonce");
    std::string key = md5_hex(nonce + "alice" + mongodb_cr_credential("alice", "secret"));
    command_result result = run("admin", R"({"authenticate": 1, "user": "alice", "nonce": ")" + nonce +
                                             R"(", "mechanism": "MONGODB-CR", "key": ")" + key + R"("})");
    EXPECT_TRUE(result.ok) << result.reply.to_json();
}

TEST_F(standin_server, keeps_a_login_per_connection) {
    client_ptr other(mongoc_client_new((_server.uri() + "?serverSelectionTimeoutMS=10000").c_str()));
    std::string nonce = string_field(run("admin", R"({"getnonce": true})").reply.get(), "nonce");
    std::string key = md5_hex(nonce + "bob" + "00112233445566778899aabbccddeeff");
    ASSERT_TRUE(run("admin", R"({"authenticate": 1, "user": "bob", "nonce": ")" + nonce +
                                 R"(", "mechanism": "MONGODB-CR", "key": ")" + key + R"("})")
                    .ok);
    document ping = document::from_json(R"({"ping": 1})");
    bson_error_t error;
    ASSERT_TRUE(mongoc_client_command_simple(other.get(), "test", ping.get(), nullptr, nullptr, &error))
        << error.message;
    ASSERT_TRUE(run("admin", R"({"ping": 1})").ok);
    auto pings = logged("ping");
    ASSERT_EQ(pings.size(), 2u);
    EXPECT_EQ(string_field(pings[0].get(), "user"), "");
    EXPECT_EQ(string_field(pings[0].get(), "db"), "test");
    EXPECT_EQ(string_field(pings[1].get(), "user"), "bob");
}

TEST_F(standin_server, reads_users_with_credentials) {
    command_result result = run("admin", R"({"usersInfo": {"user": "alice"}, "showCredentials": true})");
    ASSERT_TRUE(result.ok) << result.error.message;
    document users = document_field(result.reply.get(), "users");
    EXPECT_EQ(string_field(users.get(), "0.user"), "alice");
    EXPECT_EQ(string_field(users.get(), "0.credentials.MONGODB-CR"), mongodb_cr_credential("alice", "secret"));
    EXPECT_EQ(string_field(users.get(), "0.customData.mysql_hash"), "0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(string_field(users.get(), "0.roles.0.role"), "tarnelSqlUser");
    EXPECT_EQ(string_field(users.get(), "1.user"), "");

    command_result missing = run("admin", R"({"usersInfo": {"user": "zed"}, "showCredentials": true})");
    ASSERT_TRUE(missing.ok);
    EXPECT_EQ(document_field(missing.reply.get(), "users").to_json(), "{ }");
}

TEST_F(standin_server, creates_roles_and_users) {
    EXPECT_EQ(document_field(run("admin", R"({"rolesInfo": "reporting"})").reply.get(), "roles").to_json(), "{ }");
    ASSERT_TRUE(run("admin", R"({"createRole": "reporting", "privileges": [], "roles": []})").ok);
    command_result roles = run("admin", R"({"rolesInfo": "reporting"})");
    EXPECT_EQ(string_field(roles.reply.get(), "roles.0.role"), "reporting");
    command_result again = run("admin", R"({"createRole": "reporting", "privileges": [], "roles": []})");
    EXPECT_FALSE(again.ok);

    ASSERT_TRUE(run("admin", R"({"createUser": "carol", "pwd": "abcdef", "digestPassword": false,
                                 "customData": {"mysql_hash": "h"}, "roles": ["reporting"]})")
                    .ok);
    command_result users = run("admin", R"({"usersInfo": {"user": "carol"}, "showCredentials": true})");
    EXPECT_EQ(string_field(users.reply.get(), "users.0.credentials.MONGODB-CR"), "abcdef");
    EXPECT_EQ(string_field(users.reply.get(), "users.0.roles.0.db"), "admin");
    EXPECT_FALSE(run("admin", R"({"createUser": "carol", "pwd": "x", "roles": []})").ok);

    // updateUser replaces what it names and keeps the rest.
    ASSERT_TRUE(run("admin", R"({"updateUser": "carol", "pwd": "fedcba", "digestPassword": false,
                                 "customData": {"mysql_hash": "g"}})")
                    .ok);
    users = run("admin", R"({"usersInfo": {"user": "carol"}, "showCredentials": true})");
    EXPECT_EQ(string_field(users.reply.get(), "users.0.credentials.MONGODB-CR"), "fedcba");
    EXPECT_EQ(string_field(users.reply.get(), "users.0.customData.mysql_hash"), "g");
    EXPECT_EQ(string_field(users.reply.get(), "users.0.roles.0.role"), "reporting");
    ASSERT_TRUE(run("admin", R"({"updateUser": "carol", "roles": []})").ok);
    users = run("admin", R"({"usersInfo": {"user": "carol"}, "showCredentials": true})");
    EXPECT_EQ(string_field(users.reply.get(), "users.0.credentials.MONGODB-CR"), "fedcba");
    EXPECT_EQ(string_field(users.reply.get(), "users.0.roles.0.role"), "");
    EXPECT_FALSE(run("admin", R"({"updateUser": "nobody", "roles": []})").ok);
}

TEST_F(standin_server, refuses_an_unknown_command) {
    command_result result = run("admin", R"({"frobnicate": 1})");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.code, 59u);
    EXPECT_STREQ(result.error.message, "no such command: 'frobnicate'");
    EXPECT_EQ(logged("frobnicate").size(), 1u);
}

TEST_F(standin_server, upserts_a_replacement_and_finds_it) {
    auto version = collection("admin", "system.version");
    document selector = document::from_json(R"({"_id": "authSchema"})");
    document replacement = document::from_json(R"({"_id": "authSchema", "currentVersion": 3})");
    document opts = document::from_json(R"({"upsert": true})");
    bson_error_t error;
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(mongoc_collection_replace_one(version.get(), selector.get(), replacement.get(), opts.get(), nullptr,
                                                  &error))
            << error.message;
    std::vector<document> rows =
        drain(mongoc_collection_find_with_opts(version.get(), selector.get(), nullptr, nullptr));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(int_field(rows[0].get(), "currentVersion", 0), 3);
    auto updates = logged("update");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(bool_field(updates[0].get(), "command.updates.0.upsert", false));
}

TEST_F(standin_server, inserts_documents_sent_as_a_sequence) {
    auto fresh = collection("test", "fresh");
    document row = document::from_json(R"({"_id": 1, "x": "y"})");
    bson_error_t error;
    ASSERT_TRUE(mongoc_collection_insert_one(fresh.get(), row.get(), nullptr, nullptr, &error)) << error.message;
    document all = document::from_json("{}");
    std::vector<document> rows = drain(mongoc_collection_find_with_opts(fresh.get(), all.get(), nullptr, nullptr));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].to_json(), row.to_json());
    auto inserts = logged("insert");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(string_field(inserts[0].get(), "command.documents.0.x"), "y");
}

TEST_F(standin_server, runs_a_union_into_a_collection_and_drops_it) {
    command_result result = run("test", R"({"aggregation_union": [
        {"db": "test", "collection": "t1", "pipeline": [{"$match": {"a": {"$gte": 3}}}, {"$project": {"_id": 0, "a": 1}}]},
        {"db": "test", "collection": "t2", "pipeline": [{"$project": {"_id": 0, "a": 1}}]}],
        "distinct": true, "out": "tarnelsql_union_42"})");
    ASSERT_TRUE(result.ok) << result.error.message;
    auto out = collection("test", "tarnelsql_union_42");
    document all = document::from_json("{}");
    EXPECT_EQ(drain(mongoc_collection_find_with_opts(out.get(), all.get(), nullptr, nullptr)).size(), 4u);

    bson_error_t error;
    EXPECT_TRUE(mongoc_collection_drop(out.get(), &error)) << error.message;
    EXPECT_FALSE(mongoc_collection_drop(out.get(), &error));
    EXPECT_EQ(error.code, 26u);
}

TEST_F(standin_server, reads_the_current_operations_collection) {
    auto inprog = collection("test", "$cmd.sys.inprog");
    document all = document::from_json("{}");
    document opts = document::from_json(R"({"limit": 1})");
    std::vector<document> rows = drain(mongoc_collection_find_with_opts(inprog.get(), all.get(), opts.get(), nullptr));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(int_field(rows[0].get(), "inprog.0.opid", 0), 7);
    auto finds = logged("find");
    ASSERT_EQ(finds.size(), 1u);
    EXPECT_EQ(string_field(finds[0].get(), "command.find"), "$cmd.sys.inprog");
}

const char* const canned_fixture = R"({
  "databases": {"test": {"t1": [{"a": 1}, {"a": 2}, {"a": 3}], "t2": [{"a": 4}]}},
  "replies": [
    {"command": "aggregate", "stage": "$join", "reply": {"ok": 0, "errmsg": "operation exceeded time limit", "code": 50}},
    {"command": "aggregate", "collection": "t2", "times": 1, "reply": {"ok": 0, "errmsg": "busy", "code": 2}},
    {"command": "getMore", "collection": "t1", "reply": {"ok": 0, "errmsg": "cursor lost", "code": 43}},
    {"command": "ping", "reply": {"ok": {"$numberLong": "1"}}},
    {"command": "buildInfo", "reply": {"tarneldb": true, "tarnelVersion": "v1.0.0"}}
  ]
})";

class standin_canned : public standin_server {
protected:
    standin_canned() : standin_server(canned_fixture) {}

    // The first error of an aggregate on `name`, with its code; 0 when it succeeds.
    uint32_t aggregate_error(const char* name, const char* pipeline_json, const char* opts_json, size_t* rows) {
        document wrapper = document::from_json(std::string(R"({"p": )") + pipeline_json + "}");
        document pipeline = document_field(wrapper.get(), "p");
        document opts = document::from_json(opts_json);
        auto target = collection("test", name);
        bson_error_t error{};
        *rows = drain(mongoc_collection_aggregate(target.get(), MONGOC_QUERY_NONE, pipeline.get(), opts.get(), nullptr),
                      &error)
                    .size();
        return error.code;
    }
};

TEST_F(standin_canned, fails_an_aggregate_with_a_configured_stage) {
    size_t rows = 0;
    EXPECT_EQ(aggregate_error("t1", R"([{"$join": {}}])", "{}", &rows), 50u);
    EXPECT_EQ(aggregate_error("t1", R"([{"$window": {"$analyze": [{"n": {"$rowNumber": 0}}]}}])", "{}", &rows), 0u);
    EXPECT_EQ(rows, 3u);
}

TEST_F(standin_canned, fails_only_as_often_as_configured) {
    size_t rows = 0;
    EXPECT_EQ(aggregate_error("t2", "[]", "{}", &rows), 2u);
    EXPECT_EQ(aggregate_error("t2", "[]", "{}", &rows), 0u);
    EXPECT_EQ(rows, 1u);
}

TEST_F(standin_canned, a_failed_get_more_is_a_cursor_error) {
    size_t rows = 0;
    EXPECT_EQ(aggregate_error("t1", "[]", R"({"batchSize": 2})", &rows), 43u);
    EXPECT_EQ(rows, 2u);
}

TEST_F(standin_canned, sends_canned_replies_as_they_stand) {
    for (const char* name : {"ping", "buildInfo"}) {
        command_result result = run("admin", std::string(R"({")") + name + R"(": 1})");
        document expected = document_field(document::from_json(canned_fixture).get(),
                                           name == std::string("ping") ? "replies.3.reply" : "replies.4.reply");
        EXPECT_EQ(result.reply.to_json(), expected.to_json()) << name;
    }
}

TEST(standin_process, stops_by_itself_after_its_time_limits) {
    for (standin_limits limits : {standin_limits{1, 60}, standin_limits{60, 1}}) {
        standin_process server("{}", limits);
        EXPECT_EQ(server.wait_for_exit(std::chrono::seconds(60)), 0);
    }
}

TEST(standin_process, stops_on_sigterm) {
    standin_process server;
    EXPECT_EQ(server.stop(), 0);
    EXPECT_EQ(server.stop(), -1);
}

TEST(standin_process, refuses_a_bad_fixture) {
    EXPECT_THROW(standin_process(R"({"unknown": 1})"), std::runtime_error);
    EXPECT_THROW(standin_process(R"({"replies": [{"command": "ping", "reply": {"ok": 0, "code": 0}}]})"),
                 std::runtime_error);
}

// The threads' stacks mapped in the process: a read-write region right above its guard
// region (/proc/<pid>/maps is in address order).
std::size_t thread_stacks(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    std::string previous_perms;
    unsigned long previous_end = 0;
    std::size_t stacks = 0;
    while (std::getline(maps, line)) {
        unsigned long start = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) != 3) continue;
        if (previous_perms == "---p" && start == previous_end && std::string(perms) == "rw-p") ++stacks;
        previous_perms = perms;
        previous_end = end;
    }
    return stacks;
}

void connect_and_close(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST_F(standin_server, joins_the_threads_of_finished_connections) {
    ASSERT_TRUE(run("admin", R"({"ping": 1})").ok);
    const std::size_t before = thread_stacks(_server.pid());
    // A thread that is never joined keeps its stack mapped.
    for (int i = 0; i < 300; ++i) connect_and_close(_server.port());
    std::size_t after = 0;
    for (int i = 0; i < 200; ++i) {
        after = thread_stacks(_server.pid());
        if (after < before + 100) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_LT(after, before + 100) << "stacks: " << before << " before, " << after << " after";
    EXPECT_TRUE(run("admin", R"({"ping": 1})").ok);
}

}  // namespace
}  // namespace standin
