/*
 * Checks a test_session's defaults, database names, variables, type lookups and process-list
 * entry. The fixture builds a default config and the example catalogue and hands both to the
 * session as shared pointers, so the tests can look at the same objects from outside. A session
 * shows up in the config's processlist() from its construction until its destruction.
 */
#include <gtest/gtest.h>

#include "../common/test_session.h"
#include "config.h"
#include "schema/mock_schema.h"
#include "version.h"

namespace tarnelsql {
namespace {

class translator_session : public ::testing::Test {
protected:
    std::shared_ptr<config> cfg = std::make_shared<config>();
    std::shared_ptr<schema::mock_schema> catalogue =
        std::make_shared<schema::mock_schema>(std::string(TEST_DATA_DIR "/../examples/schema.json"));
    // Declared last because members are initialised in declaration order and the session takes
    // both pointers above.
    test_session s{catalogue, cfg};
};

TEST_F(translator_session, starts_with_the_defaults) {
    EXPECT_EQ(s.client(), "UNITTEST");
    EXPECT_EQ(s.database_name(), "test");
    EXPECT_EQ(s.database().name(), "test");
    EXPECT_EQ(s.username(), "");
    EXPECT_EQ(s.max_time_ms.count(), 100000);
    EXPECT_EQ(s.schema(), catalogue);
}

TEST_F(translator_session, names_the_current_database_for_empty_and_information_schema) {
    EXPECT_EQ(s.database("").name(), "test");
    EXPECT_EQ(s.database("information_schema").name(), "test");
    // Only the lower-case spelling stands for the current database; in capitals the name is kept
    // as given.
    EXPECT_EQ(s.database("INFORMATION_SCHEMA").name(), "INFORMATION_SCHEMA");
    EXPECT_EQ(s.database("other").name(), "other");
}

// Variable names ignore letter case: the options read as numbers, other user variables as
// SET kept them, system variables as SET gave them a session value.
TEST_F(translator_session, reads_variables_in_any_letter_case) {
    s.group_first = -3;
    // An empty optional and a value that is not an int64 both read as "none", so one text column
    // can hold the expected results.
    const auto number = [](const optional<bsoncxx::types::value>& v) {
        return v && v->type() == bsoncxx::type::k_int64 ? std::to_string(v->get_int64().value) : "none";
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"maxTimeMS", "100000"},
        {"maxtimems", "100000"},
        {"tarnelwOptimizer", "1"},
        {"EXPLICITTABLEORDER", "0"},
        {"groupFirst", "-3"},
        {"Kept", "7"},
        {"kept", "7"},
        {"", "none"},
        {"other", "none"},
    };
    // Has to run before the loop, which reads the variable back in two other spellings.
    s.set_user_var("kEPT", bsoncxx::types::value(bsoncxx::types::b_int64{7}));
    for (const auto& [name, text] : cases) EXPECT_EQ(number(s.get_user_var(name)), text) << name;

    EXPECT_EQ(number(s.get_system_var("autocommit")), "none");
    s.set_system_var("AutoCommit", bsoncxx::types::value(bsoncxx::types::b_int64{0}));
    EXPECT_EQ(number(s.get_system_var("autocommit")), "0");
    // With true as the second argument the value just set for the session is not seen.
    EXPECT_EQ(number(s.get_system_var("autocommit", true)), "none");
    // An empty value takes the session's setting away again.
    s.set_system_var("autocommit", {});
    EXPECT_EQ(number(s.get_system_var("autocommit")), "none");
    const auto comment = s.get_system_var("VERSION_COMMENT", true);
    // Stops before the lines below would read an empty optional or a value of another type.
    ASSERT_TRUE(comment && comment->type() == bsoncxx::type::k_utf8);
    EXPECT_EQ(comment->get_utf8().value, std::string("TarnelSQL ") + version);
}

TEST_F(translator_session, types_come_from_the_catalogue) {
    EXPECT_EQ(s.get_type_for("test", "sales", "amount"), bsoncxx::type::k_double);
    // An unknown table gives the default type instead of an error.
    EXPECT_EQ(s.get_type_for("test", "nowhere", "amount"), bsoncxx::type::k_utf8);
}

TEST_F(translator_session, registers_with_the_configuration_while_it_lives) {
    auto rows = cfg->processlist();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].command, "Sleep");
    EXPECT_EQ(rows[0].db, "test");
    EXPECT_EQ(rows[0].id, 0u);
    {
        // The second session lives just for this block, so the count goes from 1 to 2 and back to
        // 1 after it.
        test_session other{catalogue, cfg};
        EXPECT_EQ(cfg->processlist().size(), 2u);
    }
    EXPECT_EQ(cfg->processlist().size(), 1u);
}

}  // namespace
}  // namespace tarnelsql
