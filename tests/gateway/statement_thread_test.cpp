// Every worker thread of the gateway parses on an engine context of its own. A statement is
// answered in the handler that parsed it; it may be destroyed on any thread, also after the
// thread that parsed it has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "../common/test_session.h"
#include "config.h"
#include "mysql/library.h"
#include "query/query.h"
#include "response/response.h"

namespace {

using tarnelsql::query::query;

class statement_threads : public ::testing::Test {
protected:
    std::shared_ptr<tarnelsql::config> cfg = std::make_shared<tarnelsql::config>();
    tarnelsql::test_session s{EXAMPLES_DIR "/schema.json", cfg};

    // Runs `work` on a fresh thread set up for the engine, as a gateway worker is.
    static void on_worker(const std::function<void()>& work) {
        std::thread worker([&] {
            tarnelsql::mysql::library::init_thread();
            work();
            tarnelsql::mysql::library::end_thread();
        });
        worker.join();
    }
};

TEST_F(statement_threads, answered_where_made_and_destroyed_on_another_thread) {
    std::unique_ptr<query> statement;
    on_worker([&] {
        statement = std::make_unique<query>(s, "SET @groupFirst = 1", false);
        EXPECT_TRUE(statement->engine_bound_here());
        tarnelsql::response::pointer answer = statement->get_response();
        EXPECT_EQ(s.group_first, 1);
    });
    on_worker([&] {
        // The thread that parsed it has ended, and with it the parse.
        EXPECT_FALSE(statement->engine_bound_here());
        statement.reset();
        // The thread parses on after the destruction.
        query next(s, "SELECT amount FROM sales", false);
        EXPECT_TRUE(next.engine_bound_here());
    });
}

TEST_F(statement_threads, the_next_statement_of_a_thread_ends_the_parse_of_the_previous) {
    on_worker([&] {
        auto previous = std::make_unique<query>(s, "SET @groupFirst = 1", false);
        query next(s, "SELECT amount FROM sales", false);
        EXPECT_TRUE(next.engine_bound_here());
        EXPECT_FALSE(previous->engine_bound_here());
        // Answering from a parse that is gone is refused instead of reading freed memory.
        EXPECT_THROW(previous->get_response(), std::logic_error);
        EXPECT_EQ(s.group_first, 0);
        // Destroying the previous statement leaves the thread's current parse alone.
        previous.reset();
        EXPECT_TRUE(next.engine_bound_here());
        EXPECT_NO_THROW(query(s, "SET @groupFirst = 1", false).get_response());
        EXPECT_EQ(s.group_first, 1);
    });
}

TEST_F(statement_threads, handed_back_and_forth_between_two_threads) {
    // Each statement is built on one thread and destroyed on the other, both parsing all along.
    std::unique_ptr<query> made_by_a, made_by_b;
    for (int round = 0; round < 20; ++round) {
        on_worker([&] {
            made_by_b.reset();
            made_by_a =
                std::make_unique<query>(s, "SELECT amount FROM sales WHERE id = " + std::to_string(round), false);
            EXPECT_TRUE(made_by_a->engine_bound_here());
        });
        on_worker([&] {
            made_by_a.reset();
            made_by_b = std::make_unique<query>(s, "SELECT name FROM customers LIMIT " + std::to_string(round), false);
            EXPECT_TRUE(made_by_b->engine_bound_here());
        });
    }
    made_by_b.reset();
}

TEST_F(statement_threads, threads_parse_side_by_side_on_contexts_of_their_own) {
    // Sessions of their own: a session's statements run one at a time.
    std::vector<std::unique_ptr<tarnelsql::test_session>> sessions;
    for (int i = 0; i < 4; ++i)
        sessions.push_back(std::make_unique<tarnelsql::test_session>(EXAMPLES_DIR "/schema.json", cfg));
    std::vector<std::thread> workers;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&, i] {
            tarnelsql::mysql::library::init_thread();
            for (int round = 0; round < 200; ++round) {
                query statement(*sessions[i], "SELECT amount FROM sales WHERE id = " + std::to_string(round), true);
                if (!statement.engine_bound_here() ||
                    statement.to_string().find(std::to_string(round)) == std::string::npos)
                    ++wrong;
            }
            tarnelsql::mysql::library::end_thread();
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
