// A statement's engine context follows the statement across the worker threads of the
// gateway: it is bound on the thread that uses or destroys it, and no thread keeps it bound
// once its handler is done.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "config.h"
#include "mysql/library.h"
#include "query/query.h"
#include "response/response.h"
#include "schema/mock_schema.h"
#include "session.h"

namespace {

using tarnelsql::query::query;

class statement_threads : public ::testing::Test {
protected:
    boost::asio::io_context io;
    std::shared_ptr<tarnelsql::config> cfg = std::make_shared<tarnelsql::config>();
    tarnelsql::session s{io, boost::asio::ip::tcp::socket(io), cfg,
                         std::make_shared<tarnelsql::schema::mock_schema>(std::string(EXAMPLES_DIR "/schema.json"))};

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

TEST_F(statement_threads, made_on_one_thread_used_and_destroyed_on_others) {
    std::unique_ptr<query> statement;
    on_worker([&] {
        statement = std::make_unique<query>(s, "SET @groupFirst = 1", false);
        EXPECT_TRUE(statement->engine_bound_here());
        statement->release_engine();
        EXPECT_FALSE(query::engine_context_bound());
    });
    on_worker([&] {
        EXPECT_FALSE(statement->engine_bound_here());
        tarnelsql::response::pointer answer = statement->get_response();
        EXPECT_TRUE(statement->engine_bound_here());
        EXPECT_EQ(s.group_first, 1);
        statement->release_engine();
        EXPECT_FALSE(query::engine_context_bound());
    });
    on_worker([&] {
        statement.reset();
        EXPECT_FALSE(query::engine_context_bound());
        // The thread parses on after the destruction.
        query next(s, "SELECT amount FROM sales", false);
        EXPECT_TRUE(next.engine_bound_here());
    });
}

TEST_F(statement_threads, handed_back_and_forth_between_two_threads) {
    // Each statement is built on one thread and destroyed on the other, both parsing all along.
    std::unique_ptr<query> made_by_a, made_by_b;
    for (int round = 0; round < 20; ++round) {
        on_worker([&] {
            made_by_b.reset();
            made_by_a = std::make_unique<query>(s, "SELECT amount FROM sales WHERE id = " + std::to_string(round), false);
            made_by_a->release_engine();
        });
        on_worker([&] {
            made_by_a.reset();
            made_by_b = std::make_unique<query>(s, "SELECT name FROM customers LIMIT " + std::to_string(round), false);
            made_by_b->release_engine();
        });
    }
    made_by_b.reset();
    EXPECT_FALSE(query::engine_context_bound());
}

}  // namespace
