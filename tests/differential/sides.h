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
    // The answer to `sql`, rewritten as `r` says.
    answer run(const std::string& sql, const rewrite& r = {});

private:
    mariadb_server _server;
    // By rewrite: [exact texts * 2 + division in doubles]
    std::vector<sql_client> _connections;
};

class gateway_side {
public:
    gateway_side(const std::vector<table_def>& fixture, const std::string& work_directory);
    answer run(const statement& s);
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
