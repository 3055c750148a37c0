// The integer widths of the "$window" stage, which the printed text does not show: the 1 of
// COUNT(*) is 32-bit, frame offsets are 64-bit, directions and "_id": 0 are 32-bit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../common/test_session.h"
#include "pipeline.h"
#include "query/query.h"

namespace tarnelsql {
namespace {

// Each case names a statement, a path into its "$window" document, and the BSON type and number
// expected at the end of that path. The test builds the statement in a session of its own, follows
// the path key by key from the first pipeline stage, and checks the type before the value. A
// missing stage or key ends that case with the SQL in the message.
struct width_case {
    const char* sql;
    // Keys below the "$window" document of the first stage; a key of digits indexes an array.
    std::vector<std::string> path;
    bsoncxx::type type;
    // Held in 64 bits to fit both widths; the test widens a 32-bit element before comparing.
    std::int64_t value;
};

// A PRECEDING offset is stored negated and a FOLLOWING one as it is, so 2 PRECEDING AND 3
// FOLLOWING gives -2 at index 0 of "$rows" and 3 at index 1. The offset 9223372036854775807 is the
// largest 64-bit integer, and its negation still fits. In "$orderBy", index 1 holds the direction:
// 1 ascending, -1 for DESC.
const std::vector<width_case> cases = {
    {"SELECT COUNT(*) OVER () FROM sales", {"$analyze", "0", "_0000", "$count"}, bsoncxx::type::k_int32, 1},
    {"SELECT SUM(amount) OVER (ORDER BY id ROWS BETWEEN 2 PRECEDING AND 3 FOLLOWING) FROM sales",
     {"$analyze", "0", "$over", "$rows", "0"},
     bsoncxx::type::k_int64,
     -2},
    {"SELECT SUM(amount) OVER (ORDER BY id ROWS BETWEEN 2 PRECEDING AND 3 FOLLOWING) FROM sales",
     {"$analyze", "0", "$over", "$rows", "1"},
     bsoncxx::type::k_int64,
     3},
    {"SELECT AVG(amount) OVER (ORDER BY quantity RANGE BETWEEN 0 PRECEDING AND 7 FOLLOWING) FROM sales",
     {"$analyze", "0", "$over", "$range", "0"},
     bsoncxx::type::k_int64,
     0},
    {"SELECT SUM(amount) OVER (ORDER BY id ROWS 9223372036854775807 PRECEDING) FROM sales",
     {"$analyze", "0", "$over", "$rows", "0"},
     bsoncxx::type::k_int64,
     -9223372036854775807},
    {"SELECT RANK() OVER (ORDER BY amount DESC) FROM sales",
     {"$analyze", "0", "$over", "$orderBy", "1"},
     bsoncxx::type::k_int32,
     -1},
    {"SELECT RANK() OVER (ORDER BY amount) FROM sales",
     {"$analyze", "0", "$over", "$orderBy", "1"},
     bsoncxx::type::k_int32,
     1},
    {"SELECT ROW_NUMBER() OVER () FROM sales", {"$analyze", "0", "_0000", "$rowNumber"}, bsoncxx::type::k_int32, 0},
    {"SELECT id, ROW_NUMBER() OVER () FROM sales", {"$project", "_id"}, bsoncxx::type::k_int32, 0},
};

bool is_index(const std::string& key) {
    // The empty check is needed because find_first_not_of also returns npos for an empty string.
    // "_0000" is not an index, as its underscore is no digit.
    return !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
}

class window_widths : public testing::TestWithParam<width_case> {};

TEST_P(window_widths, hold_their_integer_width) {
    const width_case& c = GetParam();
    test_session s(TEST_DATA_DIR "/golden/schema.json");
    query::query q(s, c.sql, true);

    const auto stages = q.main_pipeline().view();
    // Stops before the subscript below when the pipeline has no stage at all.
    ASSERT_NE(stages.find(0), stages.end()) << c.sql;
    auto e = stages[0]["$window"];
    ASSERT_TRUE(e) << c.sql << ": no $window stage";
    for (const auto& key : c.path) {
        // Array elements are reached by a numeric subscript and document fields by a string one,
        // so "0" has to be converted first.
        e = is_index(key) ? e[static_cast<std::uint32_t>(std::stoul(key))] : e[key];
        ASSERT_TRUE(e) << c.sql << ": no " << key;
    }
    // An assertion rather than an expectation, because the typed getters below throw on an element
    // of another type.
    ASSERT_EQ(e.type(), c.type) << c.sql;
    const std::int64_t value = c.type == bsoncxx::type::k_int32 ? e.get_int32().value : e.get_int64().value;
    EXPECT_EQ(value, c.value) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(cases, window_widths, testing::ValuesIn(cases));

}  // namespace
}  // namespace tarnelsql
