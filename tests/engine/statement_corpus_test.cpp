// Whatever the statement, the translator answers with a pipeline or with one error line:
// never a crash, an abort or an exception outside its error family and std::runtime_error.
// Statements come from a seeded generator (the same corpus on every run), plus texts the
// parser refuses and statements deep or long enough to test recursion.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "config.h"
#include "exception.h"
#include "query/query.h"
#include "schema/mock_schema.h"
#include "session.h"
#include "statement_generator.h"

namespace tarnelsql {
namespace {

const std::string schema_file = std::string(TEST_DATA_DIR) + "/golden/schema.json";

bool is_one_line(const std::string& text) { return !text.empty() && text.find('\n') == std::string::npos; }

// What the translator made of the statement; empty when that is an acceptable answer.
std::string fault_of(session& s, const std::string& sql) {
    try {
        const query::query statement(s, sql, true);
        const std::string text = statement.to_string();
        if (text.compare(0, 3, "db.") != 0) return "printed form without \"db.\": " + text;
        return {};
    } catch (const tarnelsql::exception& e) {
        if (!is_one_line(e.to_string())) return "error of more than one line: " + e.to_string();
        return {};
    } catch (const std::runtime_error& e) {
        if (!is_one_line(e.what())) return std::string("runtime error of more than one line: ") + e.what();
        return {};
    } catch (const std::exception& e) {
        return std::string("exception outside the error family: ") + typeid(e).name() + ": " + e.what();
    } catch (...) {
        return "exception that is no std::exception";
    }
}

class statement_corpus : public testing::Test {
protected:
    void check_all(const std::vector<std::string>& statements) {
        boost::asio::io_context io;
        auto catalogue = std::make_shared<schema::mock_schema>(schema_file);
        session s(io, boost::asio::ip::tcp::socket(io), std::make_shared<config>(), catalogue);
        int faults = 0;
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const std::string& sql = statements[i];
            // The session options that change the pipeline, in turn.
            s.tarnelw_optimizer = i % 5 == 1 ? 0 : 1;
            s.explicit_order = i % 7 == 2 ? 1 : 0;
            s.group_first = i % 3 == 0 ? 1 : 0;
            const std::string fault = fault_of(s, sql);
            if (fault.empty()) continue;
            // A few are enough to read; the count tells the rest.
            if (++faults <= 20) ADD_FAILURE() << fault << "\n  statement: " << sql;
        }
        EXPECT_EQ(faults, 0) << "of " << statements.size() << " statements";
    }
};

TEST_F(statement_corpus, generated_statements_give_a_pipeline_or_one_error_line) {
    test::statement_generator generator(20261217);
    std::vector<std::string> statements;
    for (int i = 0; i < 2000; ++i) statements.push_back(generator.statement());
    check_all(statements);
}

TEST_F(statement_corpus, grouping_window_derived_and_join_forms_give_a_pipeline_or_one_error_line) {
    test::statement_generator generator(16);
    std::vector<std::string> statements;
    for (int i = 0; i < 600; ++i) statements.push_back(generator.row_shape());
    check_all(statements);
}

TEST_F(statement_corpus, statements_the_parser_refuses_give_one_error_line) {
    test::statement_generator generator(4711);
    std::vector<std::string> statements;
    for (int i = 0; i < 500; ++i) statements.push_back(generator.damaged());
    check_all(statements);
}

// The translator prints "EXCEPTION: " for an exception outside its error family: an
// internal message that a user of a statement the parser accepted must never see.
TEST(statement_corpus_errors, generated_statements_never_answer_an_internal_error) {
    boost::asio::io_context io;
    auto catalogue = std::make_shared<schema::mock_schema>(schema_file);
    session s(io, boost::asio::ip::tcp::socket(io), std::make_shared<config>(), catalogue);
    test::statement_generator generator(20261218);
    std::vector<std::string> statements;
    for (int i = 0; i < 2000; ++i) statements.push_back(generator.statement());
    for (int i = 0; i < 3000; ++i) statements.push_back(generator.conversion_statement());
    int internal = 0;
    for (const std::string& sql : statements) {
        try {
            const query::query statement(s, sql, true);
            statement.to_string();
        } catch (const tarnelsql::exception&) {
        } catch (const std::exception& e) {
            if (++internal <= 20) ADD_FAILURE() << "EXCEPTION: " << e.what() << "\n  statement: " << sql;
        }
    }
    EXPECT_EQ(internal, 0) << "of " << statements.size() << " statements";
}

std::string repeated(const std::string& open, const std::string& middle, const std::string& close, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += open;
    text += middle;
    for (int i = 0; i < times; ++i) text += close;
    return text;
}

TEST_F(statement_corpus, deep_and_long_statements_give_a_pipeline_or_one_error_line) {
    std::string sum = "SELECT id FROM sales WHERE amount = 1";
    for (int i = 0; i < 20000; ++i) sum += " + 1";
    std::string conjunction = "SELECT id FROM sales WHERE id = 0";
    for (int i = 1; i < 5000; ++i) conjunction += " AND id <> " + std::to_string(i);
    std::string in_list = "SELECT id FROM sales WHERE id IN (0";
    for (int i = 1; i < 20000; ++i) in_list += ", " + std::to_string(i);
    in_list += ")";
    std::string items = "SELECT id";
    for (int i = 0; i < 3000; ++i) items += ", amount * " + std::to_string(i);
    items += " FROM sales";
    check_all({
        sum,
        conjunction,
        in_list,
        items,
        "SELECT " + repeated("ABS(", "amount", ")", 3000) + " FROM sales",
        "SELECT id FROM sales WHERE " + repeated("NOT (", "id = 1", ")", 3000),
        "SELECT id FROM sales WHERE " + repeated("(id = 1 OR ", "id = 2", ")", 3000),
        "SELECT " + repeated("(", "1", ")", 5000),
        "SELECT id FROM sales WHERE id IN " + repeated("(SELECT id FROM sales WHERE id IN ", "(1)", ")", 40),
        "SELECT * FROM " + repeated("(SELECT * FROM ", "sales", " AS d)", 40) + " AS d",
        "SELECT '" + std::string(1 << 20, 'x') + "'",
        "SELECT `" + std::string(1 << 16, 'c') + "` FROM sales",
    });
}

}  // namespace
}  // namespace tarnelsql
