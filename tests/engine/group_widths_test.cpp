// The integer widths of the group stage's documents, which the printed text does not show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../common/test_session.h"
#include "pipeline.h"
#include "query/query.h"

namespace tarnelsql {
namespace {

struct width_case {
    const char* sql;
    // Keys below {"$group": ...} of the first stage; a key of digits indexes an array.
    std::vector<std::string> path;
    bsoncxx::type type;
    std::int64_t value;
};

const std::vector<width_case> cases = {
    // COUNT of what is never null sums a 64-bit 1.
    {"SELECT COUNT(*) FROM sales", {"count(*)", "$sum"}, bsoncxx::type::k_int64, 1},
    {"SELECT COUNT(1) FROM sales GROUP BY store_id", {"count(1)", "$sum"}, bsoncxx::type::k_int64, 1},
    {"SELECT COUNT('a') FROM sales", {"count('a')", "$sum"}, bsoncxx::type::k_int64, 1},
    // COUNT(x) adds a 32-bit 1 for each row whose x is not null.
    {"SELECT COUNT(amount) FROM sales", {"count(amount)", "$sum", "$cond", "1"}, bsoncxx::type::k_int32, 1},
    // A literal keeps its own width.
    {"SELECT SUM(2) FROM sales", {"sum(2)", "$sum"}, bsoncxx::type::k_int64, 2},
};

bool is_index(const std::string& key) {
    return !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
}

class group_widths : public testing::TestWithParam<width_case> {};

TEST_P(group_widths, hold_their_integer_width) {
    const width_case& c = GetParam();
    test_session s(TEST_DATA_DIR "/golden/schema.json");
    query::query q(s, c.sql, true);

    const auto stages = q.main_pipeline().view();
    ASSERT_NE(stages.find(0), stages.end()) << c.sql;
    auto e = stages[0]["$group"];
    ASSERT_TRUE(e) << c.sql << ": no $group";
    for (const auto& key : c.path) {
        e = is_index(key) ? e[static_cast<std::uint32_t>(std::stoul(key))] : e[key];
        ASSERT_TRUE(e) << c.sql << ": no " << key;
    }
    ASSERT_EQ(e.type(), c.type) << c.sql;
    const std::int64_t value = c.type == bsoncxx::type::k_int32 ? e.get_int32().value : e.get_int64().value;
    EXPECT_EQ(value, c.value) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(cases, group_widths, testing::ValuesIn(cases));

}  // namespace
}  // namespace tarnelsql
