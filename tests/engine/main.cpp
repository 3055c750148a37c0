// The engine starts once per process: one start for all tests, and an end after them that
// must leave no data directory behind. "engine_tests --helper <mode>" runs one short scenario
// for tests that need a process of their own (see helper.cpp).
#include <easylogging++.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <cstring>
#include <iostream>

#include "mysql/library.h"

int run_helper(const std::string& mode);

namespace {

class engine_environment : public testing::Environment {
public:
    void SetUp() override { tarnelsql::mysql::library::init(""); }
};

}  // namespace

int main(int argc, char** argv) {
    // Log lines stay off standard output, which the helper scenarios use.
    el::Configurations quiet;
    quiet.setToDefault();
    quiet.set(el::Level::Global, el::ConfigurationType::ToStandardOutput, "false");
    el::Loggers::reconfigureLogger("default", quiet);

    if (argc == 3 && std::strcmp(argv[1], "--helper") == 0) return run_helper(argv[2]);

    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new engine_environment);
    int status = RUN_ALL_TESTS();

    const auto datadir = tarnelsql::mysql::library::datadir();
    tarnelsql::mysql::library::end();
    if (!datadir.empty() && boost::filesystem::exists(datadir)) {
        std::cerr << "The engine's data directory " << datadir << " is left after the end" << std::endl;
        status = 1;
    }
    return status;
}
