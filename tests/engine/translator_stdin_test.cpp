/*
 * Feeds batches of SQL through the standard-input mode and checks that a long batch adds almost
 * nothing to the process's resident memory. Both batches share one session, so what the first one
 * fills is already in place when the measurement starts. The figure comes from /proc, which ties
 * the test to Linux.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../common/test_session.h"
#include "input_modes.h"
#include "querylathe.h"

namespace tarnelsql {
namespace {

// The second field of statm counts resident pages, so it is multiplied by the page size.
size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

class translator_stdin : public ::testing::Test {
protected:
    test_session context{TEST_DATA_DIR "/../examples/schema.json"};

    // Feeds `count` statements through the standard-input mode; returns the error lines.
    size_t translate_many(int count) {
        std::string input;
        const char* statements[] = {
            "SELECT s.amount FROM sales s JOIN customers c ON s.customer_id = c.id\nWHERE c.city = 'Oslo'\n",
            "SELEC broken\n",
            "SELECT product_id, SUM(amount) FROM sales GROUP BY product_id ORDER BY 2 DESC LIMIT 5\n",
        };
        for (int i = 0; i < count; ++i) input += std::string(statements[i % 3]) + "\n";
        std::istringstream in(input);
        std::ostringstream out, err;
        run_noninteractive(in, out, [&](const std::string& sql) { querylathe(context, sql, out, err); });
        const std::string errors = err.str();
        return static_cast<size_t>(std::count(errors.begin(), errors.end(), '\n'));
    }
};

TEST_F(translator_stdin, thousand_statements_run_in_constant_memory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory resident in its quarantine";
#endif
    translate_many(300);
    const size_t before = resident_bytes();
    // The broken statement sits at indexes 1, 4, up to 997, which makes 333 of 1000.
    EXPECT_GE(translate_many(1000), 333u);  // at least every syntax error is reported
    const size_t after = resident_bytes();
    // Two MiB over 1000 statements allows about 2097 bytes each, so a steady leak above that
    // fails.
    EXPECT_LT(after, before + 2 * 1024 * 1024) << "before " << before << ", after " << after;
}

}  // namespace
}  // namespace tarnelsql
