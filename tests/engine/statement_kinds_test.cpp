// The table of statement kinds: its rows agree with each other, each statement finds its row,
// and the translator turns into pipelines exactly the kinds the gateway runs as aggregations.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../common/test_session.h"
#include "exception.h"
#include "query/query.h"
#include "query/statement_kind.h"

namespace tarnelsql {
namespace {

using query::answer_form;
using query::internal_answer;

// Checks the table of statement kinds from two sides: first by walking its rows for rules they
// must keep among themselves, then by taking sample statements through the parser and the
// translator. Each sample carries the internal answer and answer form expected of its row. One
// parameterized test compares them with the row the parsed statement finds, and the other uses the
// same pair to predict what translation gives. The prediction starts from the form, where
// aggregation and appended mean a pipeline.
bool runs_as_aggregation(answer_form form) { return form == answer_form::aggregation || form == answer_form::appended; }

// SHOW DATABASES is an information-schema read for the translator, while the gateway answers
// it from the backend's list of databases, whatever the current one.
bool translated(internal_answer internal, answer_form form) {
    return runs_as_aggregation(form) || internal == internal_answer::show_databases;
}

TEST(statement_kinds, each_command_has_one_row) {
    std::set<unsigned> seen;
    // insert() reports false for a command already in the set, so a second row for the same
    // command fails and its number is printed, while the loop goes on to the remaining rows.
    for (const auto& kind : query::statement_kinds()) EXPECT_TRUE(seen.insert(kind.command).second) << kind.command;
}

TEST(statement_kinds, a_kind_answered_inside_has_a_name_and_an_answer_without_rows) {
    for (const auto& kind : query::statement_kinds()) {
        // Rows without an internal answer are left out, since they may well be refused, as KILL
        // is.
        if (kind.internal == internal_answer::none) continue;
        EXPECT_NE(kind.name, nullptr) << kind.command;
        EXPECT_NE(kind.form, answer_form::refused) << kind.command;
        EXPECT_NE(kind.form, answer_form::unparsed) << kind.command;
    }
}

TEST(statement_kinds, a_kind_not_listed_is_refused) {
    // The lookup returns a reference even for a number with no row, so callers can read the result
    // without a check for absence.
    const auto& kind = query::statement_kind_of(100000);
    EXPECT_FALSE(kind.translatable());
    EXPECT_EQ(kind.internal, internal_answer::none);
    EXPECT_EQ(kind.form, answer_form::refused);
}

// One entry feeds both parameterized tests, so a new kind needs only a line in the list below.
struct kind_case {
    const char* sql;
    internal_answer internal;
    answer_form form;
};

class statement_kind_of : public ::testing::TestWithParam<kind_case> {
protected:
    // Each case gets its own session, so what SET or USE changes in one case cannot reach the
    // next.
    test_session s{std::string(TEST_DATA_DIR) + "/golden/schema.json"};
};

TEST_P(statement_kind_of, the_parsed_statement_finds_its_row) {
    const kind_case& c = GetParam();
    // With false, even a refused kind such as KILL 3 has to construct without throwing, because
    // nothing here catches an exception.
    const query::query statement(s, c.sql, false);
    EXPECT_EQ(statement.kind().internal, c.internal);
    EXPECT_EQ(statement.kind().form, c.form);
}

TEST_P(statement_kind_of, the_translator_prints_pipelines_for_the_translatable_kinds_and_refuses_the_rest) {
    const kind_case& c = GetParam();
    std::string outcome;
    // Printed text and refusal message end up in the same string. An exception of another type is
    // not caught and fails the case.
    try {
        outcome = query::query(s, c.sql, true).to_string();
    } catch (const not_supported& e) {
        outcome = e.what();
    }
    // This test comes first because the form alone does not decide: SHOW DATABASES and SHOW
    // TRIGGERS both have the form empty, but the first must print a pipeline and the second must
    // be refused.
    if (translated(c.internal, c.form)) {
        EXPECT_NE(outcome.find(".aggregate(["), std::string::npos) << outcome;
    } else if (c.form == answer_form::set_option || c.form == answer_form::change_db) {
        // SET of a session option and USE change the translator's session and print nothing.
        EXPECT_EQ(outcome, "");
    } else {
        // The whole message is compared, so a refusal worded differently fails. BEGIN and COMMIT
        // land here too, although their form is ok.
        EXPECT_EQ(outcome, "This statement not supported yet in TarnelSQL");
    }
}

// Near neighbours are listed on purpose to be told apart: INSERT ... SELECT is appended, while
// INSERT ... VALUES and CREATE TABLE ... SELECT are refused.
INSTANTIATE_TEST_SUITE_P(
    cases, statement_kind_of,
    ::testing::Values(
        kind_case{"SELECT id FROM sales", internal_answer::none, answer_form::aggregation},
        kind_case{"SHOW DATABASES", internal_answer::show_databases, answer_form::empty},
        kind_case{"SHOW TABLES", internal_answer::none, answer_form::aggregation},
        kind_case{"SHOW COLUMNS FROM sales", internal_answer::none, answer_form::aggregation},
        kind_case{"SHOW TABLE STATUS", internal_answer::none, answer_form::aggregation},
        kind_case{"SHOW KEYS FROM sales", internal_answer::known_table, answer_form::aggregation},
        kind_case{"SHOW INDEX FROM sales", internal_answer::known_table, answer_form::aggregation},
        kind_case{"INSERT INTO archive SELECT id FROM sales", internal_answer::none, answer_form::appended},
        kind_case{"SHOW VARIABLES LIKE 'a%'", internal_answer::show_variables, answer_form::empty},
        kind_case{"SHOW GLOBAL STATUS", internal_answer::show_status, answer_form::empty},
        kind_case{"SHOW PROCESSLIST", internal_answer::show_processlist, answer_form::empty},
        kind_case{"SHOW CREATE TABLE sales", internal_answer::show_create_table, answer_form::empty},
        kind_case{"SHOW COLLATION", internal_answer::show_collations, answer_form::empty},
        kind_case{"SET @maxTimeMS = 5", internal_answer::none, answer_form::set_option},
        kind_case{"USE test", internal_answer::none, answer_form::change_db},
        kind_case{"KILL 3", internal_answer::none, answer_form::refused},
        kind_case{"CREATE USER u IDENTIFIED BY PASSWORD 'a1'", internal_answer::none, answer_form::create_user},
        kind_case{"SHOW WARNINGS", internal_answer::none, answer_form::warnings},
        kind_case{"BEGIN", internal_answer::none, answer_form::ok},
        kind_case{"COMMIT", internal_answer::none, answer_form::ok},
        kind_case{"ROLLBACK", internal_answer::none, answer_form::ok},
        kind_case{"SHOW TRIGGERS", internal_answer::none, answer_form::empty},
        kind_case{"SHOW ENGINES", internal_answer::none, answer_form::empty},
        kind_case{"SHOW PROCEDURE STATUS", internal_answer::none, answer_form::empty},
        kind_case{"SHOW FUNCTION STATUS", internal_answer::none, answer_form::empty},
        kind_case{"SHOW PLUGINS", internal_answer::none, answer_form::empty},
        kind_case{"SHOW EVENTS", internal_answer::none, answer_form::empty},
        kind_case{"UPDATE sales SET quantity = 1", internal_answer::none, answer_form::refused},
        kind_case{"INSERT INTO sales VALUES (1)", internal_answer::none, answer_form::refused},
        kind_case{"CREATE TABLE copy SELECT id FROM sales", internal_answer::none, answer_form::refused},
        kind_case{"DROP TABLE sales", internal_answer::none, answer_form::refused}));

}  // namespace
}  // namespace tarnelsql
