// Backend access against the stand-in TarnelW server; every test starts its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "bsoncxx/builder.h"
#include "bsoncxx/json.h"
#include "exception.h"
#include "log.h"
#include "mongocxx/client.h"
#include "mongocxx/exception.h"
#include "mongocxx/instance.h"
#include "query/collection.h"
#include "schema/schema.h"
#include "standin_process.h"
#include "utils/backend.h"
#include "utils/server_version.h"

namespace tarnelsql {
namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;
using bsoncxx::builder::basic::sub_document;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One stand-in server with a client on it, and the log lines of the test captured.
class backend : public ::testing::Test {
protected:
    explicit backend(const std::string& fixture = "{}")
        : _server(fixture), _client(mongocxx::uri(_server.uri() + "?serverSelectionTimeoutMS=10000")) {
        mongocxx::instance::current();
        ::testing::internal::CaptureStdout();
        // The stdout capture has to be running by now, so that the lines of the console log land
        // in it.
        log::init_console(true);
    }
    ~backend() override {
        // GoogleTest allows one stdout capture at a time, so one left open would break the next
        // test. log_text ends it unless the test has already done so.
        if (!_log_taken) log_text();
        log::init_console(false);
    }

    // Everything logged so far; once per test.
    std::string log_text() {
        // Flushed first, because lines still held by the logger would miss the capture. The flag
        // then keeps the destructor from ending the capture a second time.
        log::flush();
        _log_taken = true;
        return ::testing::internal::GetCapturedStdout();
    }

    // The command log lines of the server that name `command`.
    std::vector<std::string> logged(const std::string& command) const {
        std::vector<std::string> lines;
        for (const auto& line : _server.command_log()) {
            // Matches the command name only as the first key of the command document, so a line
            // that mentions the name elsewhere, for example as a value, does not count.
            if (contains(line, "\"command\" : { \"" + command + "\"")) lines.push_back(line);
        }
        return lines;
    }

    // Declared before the client, so it is built first and destroyed last: the client closes while
    // its server is still there.
    standin::standin_process _server;
    mongocxx::client _client;
    bool _log_taken = false;
};

// The replies give ok in several BSON types and values, and are chosen by command name. The hash
// stored for alice is searched for later in the log, where it must not appear.
const char* const command_fixture = R"({
  "users": [{"user": "alice", "db": "admin", "pwd": "alicepw",
             "customData": {"mysql_hash": "6BEA264560007E716B743F0AEEF1B7EEBEFAA084"}}],
  "replies": [
    {"command": "okTrue", "reply": {"ok": true}},
    {"command": "okInt32", "reply": {"ok": 1}},
    {"command": "okDouble", "reply": {"ok": 1.0}},
    {"command": "okInt64", "reply": {"ok": {"$numberLong": "1"}}},
    {"command": "okZero", "reply": {"ok": 0}},
    {"command": "okTwo", "reply": {"ok": 2}},
    {"command": "okMissing", "reply": {"errmsg": "no ok here"}},
    {"command": "okFalse", "reply": {"ok": false, "errmsg": "refused", "code": 13}},
    {"command": "createUser", "reply": {"ok": 0, "errmsg": "User already exists", "code": 51003}}
  ]
})";

class backend_commands : public backend {
protected:
    backend_commands() : backend(command_fixture) {}
};

TEST_F(backend_commands, ok_replies_succeed) {
    // A boolean true and the number 1 as int32 or double all count as success; an int64 does not,
    // as the next test shows.
    for (const char* name : {"okTrue", "okInt32", "okDouble"}) {
        const auto reply = utils::run_tarneld_command(_client["admin"], make_document(kvp(name, 1)));
        EXPECT_TRUE(reply.view()["ok"]) << name;
    }
    const std::string log = log_text();
    EXPECT_TRUE(contains(log, "db.runCommand({\n    \"okTrue\" : 1\n})")) << log;
}

TEST_F(backend_commands, failed_replies_give_backend_error) {
    struct row {
        const char* name;
        // message is the text of the exception; warning is the end of a log line, which also shows
        // the reply of the server.
        std::string message;
        std::string warning;
    };
    // Where the reply has no errmsg, the text stops after "error: ". The int64 row prints as a
    // plain 1, so its warning has to name the type as the trouble. A value of 2 is refused as
    // well: it is not enough for ok to be nonzero.
    const row rows[] = {
        {"okInt64", "Error while executing '{\n    \"okInt64\" : 1\n}', error: ",
         "Wrong type returned for 'ok' key: {\n    \"ok\" : 1\n}"},
        {"okZero", "Error while executing '{\n    \"okZero\" : 1\n}', error: ", "{\n    \"ok\" : 0\n}"},
        {"okTwo", "Error while executing '{\n    \"okTwo\" : 1\n}', error: ", "{\n    \"ok\" : 2\n}"},
        {"okMissing", "Error while executing '{\n    \"okMissing\" : 1\n}', error: \"errmsg\" : \"no ok here\"",
         "Missing 'ok' key in response from backend: {\n    \"errmsg\" : \"no ok here\"\n}"},
        {"okFalse", "Error while executing '{\n    \"okFalse\" : 1\n}', error: \"errmsg\" : \"refused\"",
         "{\n    \"ok\" : false, \n    \"errmsg\" : \"refused\", \n    \"code\" : 13\n}"},
    };
    for (const auto& r : rows) {
        try {
            utils::run_tarneld_command(_client["admin"], make_document(kvp(r.name, 1)));
            ADD_FAILURE() << r.name << ": no error";
        } catch (const backend_error& e) {
            EXPECT_EQ(e.what(), r.message);
            EXPECT_EQ(e.code(), 1219);
            EXPECT_EQ(e.state(), "TLX11");
        }
    }
    // Read after the loop, since the capture can be taken once only. The blank before and the line
    // end after each warning tie it to the end of a log line.
    const std::string log = log_text();
    for (const auto& r : rows) EXPECT_TRUE(contains(log, " " + r.warning + "\n")) << r.name << "\n" << log;
}

TEST_F(backend_commands, secrets_masked_in_errors_and_log_lines) {
    // One secret lies at the top level and one inside customData, so masking has to go down into
    // nested documents.
    const auto create =
        make_document(kvp("createUser", "bob"), kvp("pwd", "bobsecret"),
                      kvp("customData", [](sub_document d) { d.append(kvp("mysql_hash", "HASHSECRET")); }));
    try {
        utils::run_tarneld_command(_client["admin"], create.view());
        FAIL() << "no error";
    } catch (const backend_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Error while executing '{\n    \"createUser\" : \"bob\", \n    \"pwd\" : \"********\", \n"
                  "    \"customData\" : {\n        \"mysql_hash\" : \"********\"\n    }\n}', "
                  "error: \"errmsg\" : \"User already exists\"");
    }
    // The server got the command as it was.
    ASSERT_EQ(logged("createUser").size(), 1u);
    EXPECT_TRUE(contains(logged("createUser")[0], "bobsecret"));

    // The caller gets the stored hash and the credentials unmasked; masking applies to the text
    // that is logged, not to the reply.
    const auto reply = utils::run_tarneld_command(
        _client["admin"], make_document(kvp("usersInfo", "alice"), kvp("showCredentials", true)));
    const std::string stored = bsoncxx::to_json(reply.view());
    EXPECT_TRUE(contains(stored, "6BEA264560007E716B743F0AEEF1B7EEBEFAA084")) << stored;
    EXPECT_TRUE(contains(stored, "credentials")) << stored;

    const std::string log = log_text();
    for (const char* secret : {"bobsecret", "HASHSECRET", "6BEA264560007E716B743F0AEEF1B7EEBEFAA084", "alicepw"}) {
        EXPECT_FALSE(contains(log, secret)) << secret << "\n" << log;
    }
    // Shows that the reply was logged at all. Without this, the search for secrets above would
    // also pass on an empty log.
    EXPECT_TRUE(contains(log, "\"credentials\" : \"********\"")) << log;
    EXPECT_TRUE(contains(log, "\"mysql_hash\" : \"********\"")) << log;
}

// One server per "buildInfo" reply.
struct version_case {
    std::string build_info;
    std::string error;  // empty: accepted
};

class backend_version : public ::testing::TestWithParam<version_case> {};

TEST_P(backend_version, check) {
    mongocxx::instance::current();
    standin::standin_process server(R"({"buildInfo": )" + GetParam().build_info + "}");
    mongocxx::client client(mongocxx::uri(server.uri() + "?serverSelectionTimeoutMS=10000"));
    if (GetParam().error.empty()) {
        EXPECT_NO_THROW(utils::verify_tarneld_version(client["admin"]));
        return;
    }
    try {
        utils::verify_tarneld_version(client["admin"]);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), GetParam().error);
    }
}

// The leading 'v' is required but left out of the messages, as v1.4.0 shows as 1.4.0. A suffix
// after a dash may be a number or a word. The last row fails inside std::stoi, whose exception
// comes through with only the function name as text, which is why the test catches std::exception.
INSTANTIATE_TEST_SUITE_P(
    replies, backend_version,
    ::testing::Values(
        version_case{R"({"tarneldb": true, "tarnelVersion": "v5.1.0-1234"})", ""},
        version_case{R"({"tarneldb": false, "tarnelVersion": "v5.1.0-beta"})", ""},
        version_case{R"({"tarneldb": true, "tarnelVersion": "v1.4.0"})",
                     "Backend too old: tarneld version 1.4.0 is too old. This version of TarnelSQL requires a "
                     "newer version of tarneld."},
        version_case{R"({"tarneldb": true, "tarnelVersion": "v99.99.99-999"})",
                     "Backend too old: tarneld version 99.99.99-999 is too old. This version of TarnelSQL "
                     "requires a newer version of tarneld."},
        version_case{R"({"version": "6.0.0"})",
                     "Unknown backend: Server does not have 'tarneldb: true' in buildInfo output"},
        version_case{R"({"tarneldb": true})", "Unknown backend: missing tarnelVersion in buildInfo output"},
        version_case{R"({"tarneldb": true, "tarnelVersion": 5})",
                     "Unknown backend: tarnelVersion is not a string in buildInfo output"},
        version_case{R"({"tarneldb": true, "tarnelVersion": "5.1.0"})",
                     "Unknown backend: TarnelW version does not start with a 'v'"},
        version_case{R"({"tarneldb": true, "tarnelVersion": "v5.1"})",
                     "Unknown backend: TarnelW version must have at least major, minor and patch parts."},
        version_case{R"({"tarneldb": true, "tarnelVersion": "vX.1.0"})", "stoi"}));

// "-dbg" marks a debug build: "debug" true, not a "debug" field of any value.
TEST(backend_version_string, dbg_follows_the_debug_value) {
    mongocxx::instance::current();
    // The text is placed inside the buildInfo document right after the version, so it brings its
    // own comma; the empty row leaves the field out.
    const std::pair<const char*, const char*> cases[] = {
        {R"(, "debug": true)", "v2.1.0-dbg"}, {R"(, "debug": false)", "v2.1.0"}, {"", "v2.1.0"}};
    for (const auto& [debug, expected] : cases) {
        standin::standin_process server(R"({"buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0")" +
                                        std::string(debug) + "}}");
        mongocxx::client client(mongocxx::uri(server.uri() + "?serverSelectionTimeoutMS=10000"));
        EXPECT_EQ(utils::tarneld_version_string(client["admin"]), expected) << debug;
        // The version check returns the same text that the plain query gives, suffix included.
        EXPECT_EQ(utils::verify_tarneld_version(client["admin"]), expected) << debug;
    }
}

// The catalogue's public face is enough to see what a load left in it.
class catalogue : public schema::schema {};

// raw_type holds BSON type codes: 1 is double and 16 is int32. The brackets in items[].sku mark
// items as an array; the column is looked up as items.sku.
const char* const columns_good = R"(
    {"table_schema": "test", "table_name": "orders", "raw_column_name": "price", "raw_type": 1},
    {"table_schema": "test", "table_name": "orders", "raw_column_name": "items[].sku", "raw_type": 16})";
// Starts with a comma because it is appended to the rows above. The first three are to be skipped;
// qty comes last and is good, which shows that loading goes on after a bad document.
const char* const columns_bad = R"(,
    {"table_schema": "test", "table_name": "orders", "raw_column_name": "huge", "raw_type": 300},
    {"table_schema": "test", "table_name": "orders", "raw_column_name": "wide", "raw_type": {"$numberLong": "16"}},
    {"table_schema": "test", "raw_column_name": "nameless", "raw_type": 2},
    {"table_schema": "test", "table_name": "orders", "raw_column_name": "qty", "raw_type": 18})";
// The row count has to be an int64 that is not negative, so the last two fail: 5.5 is a double and
// -3 is below zero.
const char* const tables_all = R"(
    {"table_schema": "test", "table_name": "orders", "table_rows": {"$numberLong": "42"}},
    {"table_schema": "test", "table_name": "customers", "table_rows": {"$numberLong": "7"}},
    {"table_schema": "test", "table_name": "lines", "table_rows": 5.5},
    {"table_schema": "test", "table_name": "negative", "table_rows": {"$numberLong": "-3"}})";

// columns and tables are document lists without their brackets. extra lands beside "databases" at
// the top level, so it has to begin with a comma.
std::string info_schema_fixture(const std::string& columns, const std::string& tables, const std::string& extra = "") {
    return R"({"databases": {"test": {"system.information_schema.columns": [)" + columns +
           R"(], "system.information_schema.tables": [)" + tables + "]}}" + extra + "}";
}

class backend_catalogue : public backend {
protected:
    backend_catalogue() : backend(info_schema_fixture(std::string(columns_good) + columns_bad, tables_all)) {}
};

TEST_F(backend_catalogue, loaded_with_bad_documents_skipped_and_logged) {
    catalogue c;
    c.initialize(_client["test"]);
    EXPECT_EQ(c.get_type("test", "orders", "price"), bsoncxx::type::k_double);
    EXPECT_EQ(c.get_type("test", "orders", "items.sku"), bsoncxx::type::k_int32);
    EXPECT_EQ(c.get_type("test", "orders", "qty"), bsoncxx::type::k_int64);
    EXPECT_EQ(c.arrays("test", "orders", "items.sku"), schema::strings{"items"});
    // The skipped columns still get an answer: their own name back, and the string type in place
    // of the one refused.
    EXPECT_EQ(c.get_actual_field_name("test", "orders", "huge"), "huge");
    EXPECT_EQ(c.get_type("test", "orders", "huge"), bsoncxx::type::k_utf8);
    EXPECT_EQ(c.get_type("test", "orders", "wide"), bsoncxx::type::k_utf8);
    EXPECT_EQ(c.columns(query::collection{"test", "orders", ""}).size(), 3u);
    // True when the first table has fewer rows, here 7 against 42.
    EXPECT_TRUE(c.compare("test", "customers", "test", "orders"));
    EXPECT_FALSE(c.compare("test", "orders", "test", "customers"));
    EXPECT_THROW(c.ensure_collection("test", "lines"), unknown_table);
    EXPECT_THROW(c.ensure_collection("test", "negative"), unknown_table);

    // The server returns the projected fields in an order of its own, so each line is
    // checked against the document text it shows, which must name the skipped document.
    const std::string log = log_text();
    struct skipped {
        std::string start, reason, end, name;
    };
    const std::string column_start = "Unable to add metadata column from ";
    const std::string size_start = "Unable to find collection size from ";
    const skipped lines[] = {
        {column_start, "value of raw_type must not be more than 255, but it is 300 in document ",
         "(collection invalid?)", R"("raw_column_name" : "huge")"},
        {column_start, "element raw_type should be of type int32 but int64 detected, in document ",
         "(collection invalid?)", R"("raw_column_name" : "wide")"},
        {column_start, "Cannot find table_name in document ", "(collection invalid?)",
         R"("raw_column_name" : "nameless")"},
        {size_start, "element table_rows should be of type int64 but double detected, in document ", "",
         R"("table_name" : "lines")"},
    };
    EXPECT_TRUE(contains(log, "value of table_rows is negative: -3")) << log;
    for (const auto& l : lines) {
        // The log line reads start, document, ": ", reason, document, end. The reason is found
        // first and the start searched backwards from it, so the text between is the document.
        // With a start of 35 characters at position 100 and the reason at 200, it begins at 135
        // and is 65 characters long.
        const auto reason = log.find(": " + l.reason);
        ASSERT_NE(reason, std::string::npos) << l.reason << "\n" << log;
        const auto begin = log.rfind(l.start, reason);
        ASSERT_NE(begin, std::string::npos) << l.reason;
        const std::string doc = log.substr(begin + l.start.size(), reason - begin - l.start.size());
        EXPECT_TRUE(contains(doc, l.name)) << doc;
        // Puts the whole line together again, so the document has to appear in the same form both
        // times.
        EXPECT_TRUE(contains(log, l.start + doc + ": " + l.reason + doc + l.end + "\n")) << log;
    }
    EXPECT_TRUE(contains(log, " Refreshing information schema...\n")) << log;
    EXPECT_TRUE(contains(log,
                         " db.system.information_schema.columns.find({}, {table_schema:1, table_name:1, "
                         "raw_column_name:1, raw_type:1, _id: 0})\n"))
        << log;
    // Both reads ask only for the fields they use.
    const auto finds = logged("find");
    ASSERT_EQ(finds.size(), 2u);
    EXPECT_TRUE(contains(finds[0], "\"projection\" : {")) << finds[0];
    EXPECT_TRUE(contains(finds[0], "\"_id\" : { \"$numberInt\" : \"0\" }")) << finds[0];
}

// 150 column documents: more than the first batch, so the cursor asks for more.
std::string many_columns() {
    std::string text;
    // The default first batch of a MongoDB find holds 101 documents, so 150 need at least one
    // getMore.
    for (int i = 0; i < 150; ++i) {
        text += std::string(i ? "," : "") + R"({"table_schema": "test", "table_name": "wide", "raw_column_name": "c)" +
                std::to_string(i) + R"(", "raw_type": 16})";
    }
    return text;
}

TEST(backend_catalogue_reload, failing_read_keeps_the_previous_catalogue) {
    mongocxx::instance::current();
    catalogue c;
    {
        // The server and the client are gone after this block, so the catalogue must hold its own
        // copies.
        standin::standin_process good(info_schema_fixture(columns_good, tables_all));
        mongocxx::client client(mongocxx::uri(good.uri() + "?serverSelectionTimeoutMS=10000"));
        c.initialize(client["test"]);
    }
    // One failure comes after all columns have been read, the other halfway through them, so a new
    // catalogue may replace the old one only once both reads are complete.
    const std::string failures[] = {
        // The second read refused.
        R"(, "replies": [{"command": "find", "collection": "system.information_schema.tables",
                          "reply": {"ok": 0, "errmsg": "not authorized", "code": 13}}])",
        // The first read broken after its first batch.
        R"(, "replies": [{"command": "getMore", "collection": "system.information_schema.columns",
                          "reply": {"ok": 0, "errmsg": "cursor lost", "code": 43}}])",
    };
    for (const std::string& failure : failures) {
        // This server lists columns for a table called wide and no price column, so traces of a
        // partial load would show in the checks after the call.
        standin::standin_process bad(info_schema_fixture(many_columns(), tables_all, failure));
        mongocxx::client client(mongocxx::uri(bad.uri() + "?serverSelectionTimeoutMS=10000"));
        try {
            c.initialize(client["test"]);
            ADD_FAILURE() << "no error";
        } catch (const mongocxx::operation_exception& e) {
            ASSERT_TRUE(e.raw_server_error());
            int32_t code = 0;
            std::string state, message;
            utils::parse_exception(e, code, state, message);
            EXPECT_EQ(code, 1105);
            EXPECT_EQ(state, "TLX01");
            EXPECT_TRUE(contains(message, "TarnelW server error: { \"ok\" : 0, \"errmsg\" : ")) << message;
            EXPECT_TRUE(contains(message, " ERROR: Server error.  ")) << message;
        }
        // The same catalogue goes through both rounds, so the second also starts from one that has
        // survived a failed load.
        EXPECT_EQ(c.get_type("test", "orders", "price"), bsoncxx::type::k_double);
        EXPECT_THROW(c.ensure_collection("test", "wide"), unknown_table);
        EXPECT_TRUE(c.compare("test", "customers", "test", "orders"));
    }
}

// The fixed reply is tied to the $join stage, so other aggregates run on the data.
const char* const data_fixture = R"({
  "databases": {"test": {"t1": [{"_id": 1, "a": 1, "b": "x"}, {"_id": 2, "a": 2, "b": "y"}, {"_id": 3, "a": 3}]}},
  "replies": [{"command": "aggregate", "stage": "$join",
               "reply": {"ok": 0, "errmsg": "operation exceeded time limit", "code": 50}}]
})";

class backend_data : public backend {
protected:
    backend_data() : backend(data_fixture) {}
};

TEST_F(backend_data, aggregate_sends_pipeline_and_time_limit) {
    auto t1 = _client["test"]["t1"];
    mongocxx::pipeline stages;
    // Keeps the documents with a of 2 or more, so 1 is dropped and 2 and 3 come back in stored
    // order.
    stages.match(make_document(kvp("a", make_document(kvp("$gte", 2))))).project(make_document(kvp("a", 1)));
    std::vector<int> seen;
    // The limit of 250 milliseconds travels to the server as maxTimeMS, a 64-bit number in the
    // command log.
    auto rows = t1.aggregate(stages, mongocxx::options::aggregate().max_time(std::chrono::milliseconds(250)));
    for (const auto& doc : rows) seen.push_back(doc["a"].get_int32().value);
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    const auto aggregates = logged("aggregate");
    ASSERT_EQ(aggregates.size(), 1u);
    EXPECT_TRUE(contains(aggregates[0], "\"maxTimeMS\" : { \"$numberLong\" : \"250\" }")) << aggregates[0];
}

TEST_F(backend_data, refused_aggregate_is_a_driver_error_with_the_reply) {
    mongocxx::pipeline stages;
    stages.append_stage(make_document(kvp("$join", make_document())));
    try {
        // The result is not walked, so the error has to come out of the call itself.
        _client["test"]["t1"].aggregate(stages);
        FAIL() << "no error";
    } catch (const mongocxx::operation_exception& e) {
        int32_t code = 0;
        std::string state, message;
        utils::parse_exception(e, code, state, message);
        EXPECT_EQ(code, 1105);
        EXPECT_EQ(state, "TLX01");
        // The message joins the whole server reply as JSON with the driver's own text. The
        // server's code 50 shows only in the JSON; the client code is 1105.
        EXPECT_EQ(message,
                  "TarnelW server error: { \"ok\" : 0, \"errmsg\" : \"operation exceeded time limit\", \"code\" : 50 }"
                  " ERROR: Server error.  operation exceeded time limit");
    }
}

TEST_F(backend_data, find_one_replace_one_and_drop) {
    auto t1 = _client["test"]["t1"];
    const auto first = t1.find_one(make_document(kvp("a", 2)),
                                   mongocxx::options::find().projection(make_document(kvp("b", 1), kvp("_id", 0))));
    ASSERT_TRUE(first);
    EXPECT_EQ(bsoncxx::to_json(first->view()), R"({ "b" : "y" })");
    EXPECT_FALSE(t1.find_one(make_document(kvp("a", 9))));

    auto version = _client["test"]["system.version"];
    const auto schema_version = make_document(kvp("_id", "authSchema"), kvp("currentVersion", 3));
    // The first round inserts, as nothing matches yet, and the second replaces that document, so
    // exactly one is left.
    for (int i = 0; i < 2; ++i) {
        version.replace_one(make_document(kvp("_id", "authSchema")), schema_version.view(),
                            mongocxx::options::replace().upsert(true));
    }
    std::vector<std::string> stored;
    auto all = version.find(make_document());
    for (const auto& doc : all) stored.push_back(bsoncxx::to_json(doc));
    EXPECT_EQ(stored, (std::vector<std::string>{R"({ "_id" : "authSchema", "currentVersion" : 3 })"}));

    t1.drop();
    t1.drop();  // already gone: still fine
    auto none = t1.find(make_document());
    // Reading a dropped collection gives an empty cursor and no error.
    EXPECT_EQ(none.begin(), none.end());
}

}  // namespace
}  // namespace tarnelsql
