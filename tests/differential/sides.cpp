/*
 * Gives both sides the same fixture and runs single statements on them, returning comparable
 * answers. The MariaDB side picks one of four prepared connections and rewrites the text as asked;
 * the gateway side sends the text unchanged. A statement that writes the scratch table is answered
 * on both sides by reading that table back. The value of session_start() is meant to be handed to
 * the MariaDB side, so that user variables begin alike.
 */
#include "sides.h"

#include <mongoc/mongoc.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "session_options.h"
#include "sql_text.h"

namespace differential {

namespace {

// SHA1(SHA1("rootpw")): the gateway's root login for the test.
const char* const root_pwhash = "79d0cf9a6a052105da1e1181406c34fc87aac89d";

// A failed write is itself the answer; the table is read back only after a success.
answer run_writing(sql_client& client, const std::string& sql) {
    answer written = client.run(sql);
    if (written._error) return written;
    return client.run(scratch_rows);
}

}  // namespace

const char* const scratch_rows = "SELECT n, x, s, d FROM scratch";

// The prefix has 19 characters, so 20 are enough to decide without raising the case of a long
// statement. The match is literal: a leading blank or a doubled space between the words makes it
// false.
bool writes_scratch(const std::string& sql) {
    std::string head;
    for (std::size_t i = 0; i < sql.size() && head.size() < 20; ++i) head += static_cast<char>(std::toupper(sql[i]));
    return head.rfind("INSERT INTO SCRATCH", 0) == 0;
}

mariadb_side::mariadb_side(const std::vector<table_def>& fixture) {
    sql_client setup = sql_client::by_socket(_server.socket(), "");
    // The fixture is loaded twice, once under each collation, so that a run can choose how texts
    // compare by choosing its database.
    for (const auto& [database, collation] : std::vector<std::pair<std::string, std::string>>{
             {"test", "utf8mb4_general_ci"}, {"test_bin", "utf8mb4_bin"}}) {
        setup.must("CREATE DATABASE " + database + " CHARACTER SET utf8mb4 COLLATE " + collation);
        setup.must("USE " + database);
        for (const std::string& sql : mariadb_script(fixture, collation)) setup.must(sql);
    }
    for (int i = 0; i < 4; ++i) {
        // The order is 0 plain, 1 doubles, 2 exact, 3 both. run() computes the same index from the
        // rewrite, so the two must change together.
        const bool exact = i / 2, doubles = i % 2;
        _connections.push_back(sql_client::by_socket(_server.socket(), exact ? "test_bin" : "test"));
        // A materialized NOT IN subquery answers TRUE for a value outside its column's range
        // (a BIGINT id against INT keys) even when the subquery holds a NULL: SQL's answer is
        // NULL, which the subquery's plan without materialization gives.
        _connections.back().must("SET optimizer_switch = 'materialization=off'");
        if (exact) _connections.back().must("SET collation_connection = utf8mb4_bin");
        // MariaDB adds 4 decimals to an exact quotient by default, so 1/3 gives 0.3333. With 30
        // the result comes close to a division in doubles.
        if (doubles) _connections.back().must("SET div_precision_increment = 30");
    }
}

answer mariadb_side::run(const statement& s, const rewrite& r) {
    sql_client& client = _connections[(r._exact_texts ? 2 : 0) + (r._double_division ? 1 : 0)];
    // The variables of the statement before may still hold its own values.
    if (!_session_start.empty()) client.must(_session_start);
    // The statement's own SETs come after the starting values, so they win where both name the
    // same variable.
    for (const std::string& set : s._session) client.must(set);
    std::string text = r._sums_of_nulls ? coalesce_sums(s._sql) : s._sql;
    // The connection compares texts by their bytes here, while the explicit collation keeps LIKE
    // with a literal pattern blind to case.
    if (r._exact_texts) text = like_in_collation(text, "utf8mb4_general_ci");
    if (r._ascii_case) text = ascii_case(text);
    if (!writes_scratch(text)) return client.run(text);
    // The table outlives the statement, so rows of an earlier INSERT would otherwise show up in
    // this answer.
    client.must("DELETE FROM scratch");
    return run_writing(client, text);
}

gateway_side::gateway_side(const std::vector<table_def>& fixture, const std::string& work_directory)
    : _schema_path(work_directory + "/schema.json"),
      _standin(standin_json(fixture), standin::standin_limits{1800, 600}),
      _gateway(_standin.uri(), root_pwhash),
      _client(connect()) {
    std::ofstream(_schema_path) << schema_json(fixture);
}

sql_client gateway_side::connect() { return sql_client::by_port(_gateway.port(), "root", "rootpw", "test"); }

answer gateway_side::run(const statement& s) {
    // Session options hold for one statement: it gets a session of its own.
    std::unique_ptr<sql_client> own;
    if (!s._session.empty()) {
        own = std::make_unique<sql_client>(connect());
        for (const std::string& set : s._session) own->must(set);
    }
    sql_client& client = own ? *own : _client;
    answer result;
    if (writes_scratch(s._sql)) {
        empty_scratch();
        result = run_writing(client, s._sql);
    } else {
        result = client.run(s._sql);
    }
    // A lost connection is the statement's answer; the next statement gets a new one.
    if (result._error && (result._code == 2006 || result._code == 2013) && !own) _client = connect();
    return result;
}

std::string gateway_side::session_start() {
    std::string names;
    for (const auto& option : tarnelsql::session_option_names)
        names += std::string(names.empty() ? "" : ", ") + "@" + option.name;
    // A new connection is asked because the shared one may have changed its variables.
    const answer values = connect().run("SELECT " + names);
    if (values._error || values._rows.size() != 1) throw std::runtime_error("the gateway does not answer " + names);
    std::string set;
    for (std::size_t i = 0; i < values._names.size(); ++i) {
        const std::optional<std::string>& value = values._rows.front()[i];
        // The value is pasted into the SET without quotes, so NULL and non-numeric columns are
        // refused. Options a and b with the values 1 and 2 give "SET @a = 1, @b = 2".
        if (!values._numeric[i] || !value)
            throw std::runtime_error("the gateway's " + values._names[i] + " is no number");
        set +=
            std::string(set.empty() ? "SET " : ", ") + "@" + tarnelsql::session_option_names[i].name + " = " + *value;
    }
    return set;
}

void gateway_side::empty_scratch() {
    mongoc_client_t* client = mongoc_client_new(_standin.uri().c_str());
    if (!client) throw std::runtime_error("cannot reach the stand-in");
    bson_t* command = BCON_NEW("drop", BCON_UTF8("scratch"));
    bson_error_t error;
    // "ns not found" when it is empty already.
    mongoc_client_command_simple(client, "test", command, nullptr, nullptr, &error);
    bson_destroy(command);
    mongoc_client_destroy(client);
}

std::string gateway_side::pipeline(const std::string& sql) {
    // Error output is appended to the normal output, so a statement that cannot be translated
    // still yields its message.
    const gateway_test::command_result printed =
        gateway_test::run_command({QUERYLATHE_BINARY, "--schema", _schema_path, sql}, "", 60);
    return printed.out + printed.err;
}

}  // namespace differential
