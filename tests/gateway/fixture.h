#pragma once
// One stand-in server and one gateway for a whole test suite.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "processes.h"
#include "standin_process.h"

namespace gateway_test {

// SHA1(SHA1(password)) as 40 lower-case hexadecimal digits.
std::string stored_hash(const std::string& password);
// Users alice/secret and bob/hunter2, databases test and sales.
std::string user_fixture(const std::string& replies_json = "[]");

struct servers {
    explicit servers(const std::string& fixture_json, const std::vector<std::string>& gateway_args = {});
    standin::standin_process backend;
    gateway_process gateway;
    // The stand-in's logged commands whose text holds `text`.
    std::vector<std::string> commands_with(const std::string& text) const;
};

// Ends a suite's shared servers: the gateway must stop cleanly (SIGTERM, status 0).
void stop_suite_servers(servers*& shared);

// mariadb against the gateway as `user` with `password`, running `sql` in batch mode.
command_result mariadb(int port, const std::string& user, const std::string& password, const std::string& sql,
                       const std::vector<std::string>& extra = {});
// mariadb against the gateway as `user` with `password`, reading `sql` from standard input with
// --force: the client goes on after an error, whose line names the statement's line.
command_result mariadb_script(int port, const std::string& user, const std::string& password, const std::string& sql,
                              const std::vector<std::string>& extra = {});

}  // namespace gateway_test
