// Whatever the statement, the translator answers with a pipeline or with one error line of its
// error family: never a crash, an abort or an internal message ("EXCEPTION: ...").
// Statements come from a seeded generator (the same corpus on every run), plus texts the
// parser refuses and statements deep or long enough to test recursion.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "../common/test_session.h"
#include "exception.h"
#include "query/query.h"
#include "session.h"
#include "statement_generator.h"

namespace tarnelsql {
namespace {

const std::string schema_file = std::string(TEST_DATA_DIR) + "/golden/schema.json";

bool is_one_line(const std::string& text) { return !text.empty() && text.find('\n') == std::string::npos; }

// The first key of the printed pipeline that no document can hold: empty, or with an empty
// dotted part ("a..b", ".a"); empty when every key is sound.
std::string unsound_key(const std::string& text) {
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        if (end >= text.size()) return {};
        const std::string key = text.substr(at + 1, end - at - 1);
        const bool is_key = text.compare(end + 1, 2, " :") == 0;
        if (is_key && (key.empty() || key.front() == '.' || key.back() == '.' || key.find("..") != std::string::npos))
            return "\"" + key + "\"";
        at = end;
    }
    return {};
}

// What the translator made of the statement; empty when that is an acceptable answer. An
// error outside the family is printed as "EXCEPTION: ...": a fault, as is a key no document
// can hold.
std::string fault_of(session& s, const std::string& sql) {
    try {
        const query::query statement(s, sql, true);
        const std::string text = statement.to_string();
        // SET and USE change the session and print nothing.
        const bool changes_session = sql.compare(0, 4, "SET ") == 0 || sql.compare(0, 4, "USE ") == 0;
        if (text.empty() && changes_session) return {};
        if (text.compare(0, 3, "db.") != 0) return "printed form without \"db.\": " + text;
        if (const std::string key = unsound_key(text); !key.empty()) return "key no document can hold: " + key;
        return {};
    } catch (const tarnelsql::exception& e) {
        if (!is_one_line(e.to_string())) return "error of more than one line: " + e.to_string();
        return {};
    } catch (const std::runtime_error& e) {
        return std::string("EXCEPTION: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("exception outside the error family: ") + typeid(e).name() + ": " + e.what();
    } catch (...) {
        return "exception that is no std::exception";
    }
}

class statement_corpus : public testing::Test {
protected:
    void check_all(const std::vector<std::string>& statements) {
        test_session s(schema_file);
        int faults = 0;
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const std::string& sql = statements[i];
            s.use_described("test");  // a USE in the corpus holds for its own statement only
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
    test_session s(schema_file);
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

// Long flat lists: each is built, named and printed without a recursion per element, or
// refused with one error line.
TEST_F(statement_corpus, long_argument_lists_give_a_pipeline_or_one_error_line) {
    const auto list = [](const std::string& item, int count, const std::string& separator) {
        std::string text;
        for (int i = 0; i < count; ++i) text += (i ? separator : "") + item + std::to_string(i);
        return text;
    };
    check_all({
        "SELECT CASE " + list("WHEN id = 1 THEN ", 10000, " ") + " END FROM sales",
        "SELECT CASE id " + list("WHEN 1 THEN ", 10000, " ") + " ELSE 0 END FROM sales",
        "SELECT COALESCE(" + list("amount + ", 15000, ", ") + ") FROM sales",
        "SELECT CONCAT(" + list("name, ", 20000, ", ") + ") FROM sales",
        "SELECT id FROM sales WHERE " + list("id = ", 20000, " OR "),
        "SELECT id FROM sales WHERE id NOT IN (" + list("", 20000, ", ") + ")",
        "SELECT CASE WHEN " + list("id = ", 20000, " OR ") + " THEN 1 END FROM sales",
        "SELECT id FROM sales WHERE id IN (" + list("amount + ", 5000, ", ") + ")",
        "SELECT COUNT(*) FROM sales GROUP BY " + list("amount + ", 40000, ", "),
        "SELECT " + list("IF(id = 1, 1, ", 300, " ") + "0" + std::string(300, ')') + " FROM sales",
        // Beyond what the engine's parser reads in reasonable time, or the gateway takes.
        "SELECT id FROM sales WHERE " + list("id IN (SELECT id FROM sales) OR id = ", 20000, " OR "),
        "SELECT '" + std::string(17 << 20, 'x') + "'",
        // Every node's name holds its arguments' names: a long literal under many functions.
        "SELECT " + repeated("LOWER(", "'" + std::string(1 << 20, 'x') + "'", ")", 200) + " FROM sales",
        // CASE inside CASE: the nesting of both counts.
        "SELECT CASE WHEN id = 1 THEN CASE " + list("WHEN id = ", 200, " THEN 1 ") + " END " +
            list("WHEN id = ", 200, " THEN 2 ") + " END FROM sales",
    });
}

// Seeded mutations of the golden statements: each mutated text gives a pipeline or one error
// line of the error family, never "EXCEPTION: ...". The same statements on every run.
TEST_F(statement_corpus, mutated_golden_statements_give_a_pipeline_or_one_error_line) {
    std::vector<std::string> golden;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TEST_DATA_DIR) + "/golden")) {
        if (entry.path().extension() != ".sql") continue;
        std::ifstream file(entry.path());
        std::string line, sql;
        while (std::getline(file, line))
            if (line.compare(0, 3, "-- ") != 0) sql += line + "\n";
        golden.push_back(sql);
    }
    std::sort(golden.begin(), golden.end());
    ASSERT_FALSE(golden.empty());
    const std::vector<std::string> pieces = {
        "(",
        ")",
        ",",
        "'",
        "\"",
        "`",
        "*",
        "NULL",
        "SELECT ",
        " CASE WHEN 1 THEN ",
        " END",
        " AND ",
        " OR ",
        "/*!50000 ",
        "*/",
        "--",
        "#",
        ";",
        "\\",
        "0x",
        "1e999",
        "-",
        "'2021-03-04 25:00'",
        "@a := ",
        " COALESCE(",
        " IN (",
        " GROUP BY 1",
        " ORDER BY 1",
        " LIMIT 1",
        "\xff",
        std::string(1, '\0'),
    };
    std::mt19937 random(20261217);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<std::string> statements;
    for (int i = 0; i < 3000; ++i) {
        std::string sql = golden[pick(golden.size())];
        for (std::size_t edits = 1 + pick(3); edits > 0 && !sql.empty(); --edits) {
            const std::size_t at = pick(sql.size());
            switch (pick(4)) {
                case 0: sql.erase(at, 1 + pick(8)); break;
                case 1: sql.insert(at, pieces[pick(pieces.size())]); break;
                case 2: sql.insert(at, sql.substr(pick(sql.size()), 1 + pick(40))); break;
                default: sql.resize(at); break;
            }
        }
        statements.push_back(sql);
    }
    check_all(statements);
}

}  // namespace
}  // namespace tarnelsql
