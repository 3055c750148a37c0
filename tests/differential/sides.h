#pragma once
// The two sides a statement runs on: MariaDB with the fixture's tables, and the gateway over
// the stand-in with the fixture's documents.
#include <memory>
#include <string>
#include <vector>

#include "declared.h"
#include "fixture.h"
#include "mariadb_server.h"
#include "processes.h"
#include "sql_client.h"
#include "standin_process.h"
#include "statements.h"

namespace differential {

// An INSERT ... SELECT into the scratch table: each side empties the table first and answers
// with what the table then holds.
bool writes_scratch(const std::string& sql);
extern const char* const scratch_rows;

class mariadb_side {
public:
    explicit mariadb_side(const std::vector<table_def>& fixture);
    // The SET that gives every statement the user variables a gateway session starts with
    // (gateway_side::session_start): the gateway reads its session options as values.
    void start_statements_with(std::string assignments) { _session_start = std::move(assignments); }
    // The answer to `s` after that SET and the statement's own SETs, rewritten as `r` says.
    answer run(const statement& s, const rewrite& r = {});

private:
    mariadb_server _server;
    std::string _session_start;
    // By rewrite: [exact texts * 2 + division in doubles]
    std::vector<sql_client> _connections;
};

class gateway_side {
public:
    gateway_side(const std::vector<table_def>& fixture, const std::string& work_directory);
    answer run(const statement& s);
    // "SET @maxTimeMS = 100000, ...": each session option with the value a new gateway
    // session answers for it.
    std::string session_start();
    // What the translator prints for `sql` over the same catalogue.
    std::string pipeline(const std::string& sql);

private:
    void empty_scratch();
    sql_client connect();

    std::string _schema_path;
    standin::standin_process _standin;
    gateway_test::gateway_process _gateway;
    sql_client _client;
};

}  // namespace differential
