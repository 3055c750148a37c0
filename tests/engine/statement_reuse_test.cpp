// A thread parses every statement on one engine context, reset between statements. Whatever
// came before (syntax errors, SET, refusals, stored-program bodies, SHOW), a statement gives
// exactly what it gives on a fresh context, and the context costs no memory per statement.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../common/test_session.h"
#include "exception.h"
#include "json.h"
#include "mysql/library.h"
#include "mysql/thread_context.h"
#include "query/query.h"

namespace tarnelsql {
namespace {

const std::string schema_file = std::string(TEST_DATA_DIR) + "/golden/schema.json";

// In this order, so that each kind follows the others.
const char* const statements[] = {
    "SELECT id, amount FROM sales WHERE amount > 10 ORDER BY id LIMIT 3",
    "SELEC id FROM sales",
    "SELECT id FROM sales WHERE amount > @@max_join_size",
    "SET @maxTimeMS = 5000",
    "SET sql_mode = 'ANSI_QUOTES,PIPES_AS_CONCAT'",
    "SELECT \"text\", 'a' || 'b' FROM sales",
    "CREATE PROCEDURE p() BEGIN SELEC 1; END",
    "SELECT store_id, SUM(amount) FROM sales GROUP BY store_id HAVING SUM(amount) > 100",
    "CREATE PROCEDURE p() BEGIN SELECT 1; END",
    "SELECT no_such_column FROM sales",
    "SELECT id FROM no_such_table",
    "SELECT f(1) FROM sales",
    "SHOW STATUS",
    "SELECT id FROM sales WHERE date > CAST('2020-01-01' AS DATE) + INTERVAL 1 DAY",
    "SELECT id FROM sales WHERE amount > 1 /* unterminated",
    "SHOW VARIABLES LIKE 'sql_mode'",
    "SELECT id, RANK() OVER (PARTITION BY store_id ORDER BY amount DESC) FROM sales",
    "SELECT 1 FROM sales WHERE id = 1; SELECT 2",
    "SELECT id FROM sales UNION SELECT id FROM stores",
    "SELECT id FROM sales WHERE customer_id IN (SELECT id FROM customers WHERE city = 'Oslo')",
    "KILL 5",
    "SHOW STATUS LIKE 'Com_select'",
    "",
    "SELECT x FROM (SELECT amount AS x FROM sales WHERE quantity > 2) AS d WHERE x > 5",
};

class statement_reuse : public ::testing::Test {
protected:
    test_session s{schema_file};

    // What a statement gives: its printed form or error line, and for SHOW the rows the
    // gateway would answer from the engine's variables and counters.
    std::string outcome(const std::string& sql) {
        try {
            if (sql.rfind("SHOW", 0) == 0) {
                query::query statement(s, sql, false);
                response::documents_t rows;
                if (sql.find("STATUS") != std::string::npos) {
                    statement.show_status(rows);
                } else {
                    statement.show_variables(rows);
                }
                std::string text;
                for (const auto& row : rows) {
                    // The number of connections the process has made differs between any two runs.
                    if (row.view()["Variable_name"].get_utf8().value == "Connections") continue;
                    text += to_json(row.view()) + "\n";
                }
                return text;
            }
            const query::query statement(s, sql, true);
            return statement.to_string();
        } catch (const tarnelsql::exception& e) {
            return e.to_string();
        } catch (const std::exception& e) {
            return std::string("EXCEPTION: ") + e.what();
        }
    }

    // Runs `work` on a new thread set up as a gateway worker is; its engine context is new.
    static void on_fresh_thread(const std::function<void()>& work) {
        std::thread worker([&] {
            mysql::library::init_thread();
            work();
            mysql::library::end_thread();
        });
        worker.join();
    }

    std::vector<std::string> each_on_a_fresh_context() {
        std::vector<std::string> results;
        for (const char* sql : statements) on_fresh_thread([&] { results.push_back(outcome(sql)); });
        return results;
    }

    std::vector<std::string> all_in_a_row() {
        std::vector<std::string> results;
        for (const char* sql : statements) results.push_back(outcome(sql));
        return results;
    }

    void expect_same(const std::vector<std::string>& fresh, const std::vector<std::string>& reused) {
        ASSERT_EQ(fresh.size(), reused.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(fresh[i], reused[i]) << statements[i];
    }
};

TEST_F(statement_reuse, a_worker_thread_gives_what_fresh_contexts_give) {
    const auto fresh = each_on_a_fresh_context();
    std::vector<std::string> reused;
    on_fresh_thread([&] {
        // Twice through, so that every statement also follows the last one.
        all_in_a_row();
        reused = all_in_a_row();
    });
    expect_same(fresh, reused);
}

TEST_F(statement_reuse, the_starting_thread_gives_what_fresh_contexts_give) {
    const auto fresh = each_on_a_fresh_context();
    all_in_a_row();
    expect_same(fresh, all_in_a_row());
}

TEST_F(statement_reuse, a_thread_keeps_one_context_until_it_ends) {
    on_fresh_thread([&] {
        EXPECT_EQ(mysql::thread_context::find_on_this_thread(), nullptr);
        outcome(statements[0]);
        const auto* context = mysql::thread_context::find_on_this_thread();
        ASSERT_NE(context, nullptr);
        for (const char* sql : statements) outcome(sql);
        EXPECT_EQ(mysql::thread_context::find_on_this_thread(), context);
        mysql::library::end_thread();
        EXPECT_EQ(mysql::thread_context::find_on_this_thread(), nullptr);
        mysql::library::init_thread();
    });
}

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(statement_reuse, translations_in_a_row_keep_memory_flat) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory resident in its quarantine";
#endif
    const auto run = [&](int count) {
        for (int i = 0; i < count; ++i) outcome(statements[static_cast<std::size_t>(i) % std::size(statements)]);
    };
    run(1000);
    const long before = resident_kib();
    run(5000);
    const long after = resident_kib();
    // A thread context left behind is tens of kilobytes per statement.
    EXPECT_LT(after, before + 2048) << "before " << before << " KiB, after " << after << " KiB";
}

}  // namespace
}  // namespace tarnelsql
