// The integer widths of the stage documents, which the printed text does not show.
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
    // Stage index, then keys; a key of digits indexes an array.
    std::vector<std::string> path;
    bsoncxx::type type;
    std::int64_t value;
    int optimizer = 1;
};

const std::vector<width_case> cases = {
    {"SELECT id FROM sales", {"0", "$project", "_id"}, bsoncxx::type::k_int32, 0},
    {"SELECT * FROM sales", {"0", "$project", "*"}, bsoncxx::type::k_int32, 1},
    {"SELECT id FROM sales ORDER BY amount DESC", {"0", "$sort", "amount"}, bsoncxx::type::k_int32, -1},
    {"SELECT id FROM sales ORDER BY id", {"0", "$sort", "id"}, bsoncxx::type::k_int32, 1},
    {"SELECT id FROM sales ORDER BY amount + 1 DESC", {"0", "$sort", "$orderby", "1"}, bsoncxx::type::k_int32, -1},
    {"SELECT DISTINCT store_id, customer_id FROM sales", {"1", "$distinct"}, bsoncxx::type::k_int32, 2},
    {"SELECT id FROM sales", {"0", "$optimizer"}, bsoncxx::type::k_int32, 0, 0},
    {"SELECT 1", {"0", "$limit"}, bsoncxx::type::k_int32, 1},
    {"SELECT id FROM sales LIMIT 10", {"0", "$limit"}, bsoncxx::type::k_int32, 10},
    {"SELECT id FROM sales LIMIT 2147483647", {"0", "$limit"}, bsoncxx::type::k_int32, 2147483647},
    {"SELECT id FROM sales LIMIT 2147483648", {"0", "$limit"}, bsoncxx::type::k_int64, 2147483648},
    {"SELECT id FROM sales LIMIT 5, 18446744073709551615",
     {"1", "$limit"},
     bsoncxx::type::k_int64,
     9223372036854775807},
    {"SELECT id FROM sales LIMIT 10 OFFSET 5", {"0", "$skip"}, bsoncxx::type::k_int32, 5},
    {"SELECT id FROM sales LIMIT 10 OFFSET 4294967296", {"0", "$skip"}, bsoncxx::type::k_int64, 4294967296},
    {"SELECT DISTINCT store_id, customer_id FROM sales LIMIT 3 OFFSET 2", {"3", "$limit"}, bsoncxx::type::k_int32, 3},
    {"SELECT -amount FROM sales", {"0", "$project", "_0000", "$mul", "0"}, bsoncxx::type::k_int64, -1},
    {"SELECT DATE_ADD(date, INTERVAL 1 DAY) FROM sales",
     {"0", "$project", "_0000", "$add", "1", "$multiply", "1"},
     bsoncxx::type::k_int64,
     86400000},
    {"SELECT DATE_SUB(date, INTERVAL 3 HOUR) FROM sales",
     {"0", "$project", "_0000", "$add", "1", "$multiply", "1"},
     bsoncxx::type::k_int64,
     -3600000},
    {"SELECT id FROM sales UNION ALL SELECT id FROM archive.sales",
     {"0", "$project", "_id"},
     bsoncxx::type::k_int32,
     0},
    {"SELECT id FROM sales UNION ALL SELECT id FROM archive.sales", {"0", "$project", "*"}, bsoncxx::type::k_int32, 1},
};

bool is_index(const std::string& key) {
    return !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
}

class pipeline_widths : public testing::TestWithParam<width_case> {};

TEST_P(pipeline_widths, hold_their_integer_width) {
    const width_case& c = GetParam();
    test_session s(TEST_DATA_DIR "/golden/schema.json");
    s.tarnelw_optimizer = c.optimizer;
    query::query q(s, c.sql, true);

    const auto stages = q.main_pipeline().view();
    ASSERT_NE(stages.find(std::stoul(c.path[0])), stages.end()) << c.sql;
    auto e = stages[std::stoul(c.path[0])];
    for (std::size_t i = 1; i < c.path.size(); ++i) {
        e = is_index(c.path[i]) ? e[static_cast<std::uint32_t>(std::stoul(c.path[i]))] : e[c.path[i]];
        ASSERT_TRUE(e) << c.sql << ": no " << c.path[i];
    }
    ASSERT_EQ(e.type(), c.type) << c.sql;
    const std::int64_t value = c.type == bsoncxx::type::k_int32 ? e.get_int32().value : e.get_int64().value;
    EXPECT_EQ(value, c.value) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(cases, pipeline_widths, testing::ValuesIn(cases));

}  // namespace
}  // namespace tarnelsql
