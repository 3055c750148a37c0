#pragma once
// One row of the process list, filled by a session.
#include <cstdint>
#include <string>

namespace tarnelsql {

struct process {
    uint64_t id;
    std::string user;
    std::string host;
    std::string db;
    std::string command;
    int time;
    std::string state;
    std::string info;
    double progress;
};

}  // namespace tarnelsql
