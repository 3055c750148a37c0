/*
 * Drives QL_CHECK and QL_FATAL_CHECK through failing and passing conditions and compares the
 * exception text, source position, exit status and stderr output with expected values. A table of
 * lambdas feeds the text comparison, while the fatal checks run in death-test children because
 * they end the process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "check.h"

namespace tarnelsql {
namespace {

std::vector<int> two_values() { return {1, 2}; }

// The check waits in a lambda so that it throws inside the test's try block, not while the table
// is being built.
struct failing_check {
    std::function<void()> run;
    const char* what;
};

// The text names the condition exactly as the code tests it.
const std::vector<failing_check> failing_checks = {
    {[] { QL_CHECK(two_values().size() == 3, "BETWEEN with 2 arguments"); },
     "Check failed: [two_values().size() == 3] BETWEEN with 2 arguments"},
    {[] {
         const int* list = nullptr;
         QL_CHECK(list, "Missing schema table list");
     },
     "Check failed: [list] Missing schema table list"},
    {[] { QL_CHECK(!two_values().empty() && two_values()[0] > 1, std::string("first ") + "too small"); },
     "Check failed: [!two_values().empty() && two_values()[0] > 1] first too small"},
    {[] { QL_CHECK(two_values().size() < 2 || two_values().back() != 2, ""); },
     "Check failed: [two_values().size() < 2 || two_values().back() != 2] "},
};

TEST(check, failure_carries_the_condition_text) {
    for (const auto& c : failing_checks) {
        try {
            c.run();
            ADD_FAILURE() << "no failure for " << c.what;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
    }
}

TEST(check, failure_carries_its_place) {
    // The check stands two lines below, hence the 2; a line inserted between them breaks the
    // comparison.
    const int line = __LINE__ + 2;
    try {
        QL_CHECK(two_values().empty(), "not empty");
        ADD_FAILURE() << "no failure";
    } catch (const check::failure& e) {
        // With no slash in the path, rfind gives npos, npos + 1 wraps to 0 and the whole name is
        // compared.
        EXPECT_EQ(std::string(e.file()).substr(std::string(e.file()).rfind('/') + 1), "check_test.cpp");
        EXPECT_EQ(e.line(), line);
    }
}

TEST(check, passing_check_builds_no_message) {
    int built = 0;
    auto message = [&] {
        ++built;
        return std::string("never");
    };
    EXPECT_NO_THROW(QL_CHECK(two_values().size() == 2, message()));
    EXPECT_NO_THROW(QL_FATAL_CHECK(!two_values().empty(), message()));
    EXPECT_EQ(built, 0);
}

void announce_cleanup() { std::fputs("cleanup ran\n", stderr); }

TEST(check, fatal_failure_ends_the_program_after_its_cleanup) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QL_FATAL_CHECK(two_values().size() == 3, "engine not started"), testing::ExitedWithCode(1),
                "^Check failed: \\[two_values\\(\\)\\.size\\(\\) == 3\\] engine not started\n$");
    // The handler is registered inside the statement, so only the child process holds it. The
    // pattern also fixes the order: message first, then the handler's output.
    EXPECT_EXIT(
        {
            check::at_fatal_end(&announce_cleanup);
            QL_FATAL_CHECK(two_values().empty(), "not empty");
        },
        testing::ExitedWithCode(1), "^Check failed: \\[two_values\\(\\)\\.empty\\(\\)\\] not empty\ncleanup ran\n$");
}

}  // namespace
}  // namespace tarnelsql
