// Statement tests that parse: the embedded engine starts once for the whole process.
#include <easylogging++.h>
#include <gtest/gtest.h>

#include "mysql/library.h"

namespace {

class engine_environment : public testing::Environment {
public:
    void SetUp() override { tarnelsql::mysql::library::init(""); }
    void TearDown() override { tarnelsql::mysql::library::end(); }
};

}  // namespace

int main(int argc, char** argv) {
    el::Configurations quiet;
    quiet.setToDefault();
    quiet.set(el::Level::Global, el::ConfigurationType::ToStandardOutput, "false");
    el::Loggers::reconfigureLogger("default", quiet);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new engine_environment);
    return RUN_ALL_TESTS();
}
