#include <gtest/gtest.h>

#include "../common/test_session.h"
#include "config.h"
#include "schema/mock_schema.h"

namespace tarnelsql {
namespace {

class translator_session : public ::testing::Test {
protected:
    std::shared_ptr<config> cfg = std::make_shared<config>();
    std::shared_ptr<schema::mock_schema> catalogue =
        std::make_shared<schema::mock_schema>(std::string(TEST_DATA_DIR "/../examples/schema.json"));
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
    EXPECT_EQ(s.database("INFORMATION_SCHEMA").name(), "INFORMATION_SCHEMA");
    EXPECT_EQ(s.database("other").name(), "other");
}

TEST_F(translator_session, reads_options_by_exact_name) {
    s.group_first = -3;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"maxTimeMS", "100000"}, {"tarnelwOptimizer", "1"}, {"explicitTableOrder", "0"},
        {"groupFirst", "-3"},    {"maxtimems", ""},         {"", ""},
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(s.get_user_var(name), text) << name;
    EXPECT_EQ(s.get_system_var("AUTO_INCREMENT_INCREMENT"), "1");
    EXPECT_EQ(s.get_system_var(""), "");
}

TEST_F(translator_session, types_come_from_the_catalogue) {
    EXPECT_EQ(s.get_type_for("test", "sales", "amount"), bsoncxx::type::k_double);
    EXPECT_EQ(s.get_type_for("test", "nowhere", "amount"), bsoncxx::type::k_utf8);
}

TEST_F(translator_session, registers_with_the_configuration_while_it_lives) {
    auto rows = cfg->processlist();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].command, "Sleep");
    EXPECT_EQ(rows[0].db, "test");
    EXPECT_EQ(rows[0].id, 0u);
    {
        test_session other{catalogue, cfg};
        EXPECT_EQ(cfg->processlist().size(), 2u);
    }
    EXPECT_EQ(cfg->processlist().size(), 1u);
}

}  // namespace
}  // namespace tarnelsql
