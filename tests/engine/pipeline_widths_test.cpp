// The integer widths of the stage documents, and the exact doubles that fill a missing join
// range bound, which the printed text does not show.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../common/test_session.h"
#include "pipeline.h"
#include "query/query.h"

namespace tarnelsql {
namespace {

// Every 64-bit integer and every double, exactly.
using exact = long double;
// Builds a statement from the table of cases, walks from a stage of its pipeline down a path of
// keys, and compares the BSON type and the number found there. Each case becomes one run of
// keep_their_type_and_value, which creates its own session from the case's schema and optimizer
// setting. All numbers are compared as exact, so integers and doubles share one field. That needs
// 64 digits of precision: with the 53 of a double, 9223372036854775807 would round to
// 9223372036854775808 and a value off by one could pass.
static_assert(std::numeric_limits<exact>::digits >= 64);

// Rows are filled by position, and the last two members have defaults that most rows leave out. A
// row that names another schema must therefore also spell out the optimizer value. The first path
// entry must be a number, since it is converted to a stage index.
struct width_case {
    const char* sql;
    // Stage index, then keys; a key of digits indexes an array.
    std::vector<std::string> path;
    bsoncxx::type type;
    exact value;
    int optimizer = 1;
    // Below tests/golden.
    const char* schema = "schema.json";
};

// lowest() is the most negative double. min() would be the smallest positive one and would cut off
// zero and all negative values.
const double lowest = std::numeric_limits<double>::lowest();
const double largest = std::numeric_limits<double>::max();

// Several rows sit on a boundary. LIMIT 2147483647 still fits 32 bits, and one more needs 64.
// LIMIT 5, 18446744073709551615 exceeds a signed 64-bit integer and is held at
// 9223372036854775807. One day is 24 * 60 * 60 * 1000 = 86400000 milliseconds. For INTERVAL 3 HOUR
// the factor is -3600000, one negative hour, so the 3 is not multiplied in. With lo_quantity >
// db_low only one end of the range is given, and the other is filled with the largest double.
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
    // COUNT of what is never null sums a 64-bit 1.
    {"SELECT COUNT(*) FROM sales", {"0", "$group", "count(*)", "$sum"}, bsoncxx::type::k_int64, 1},
    {"SELECT COUNT(1) FROM sales GROUP BY store_id", {"0", "$group", "count(1)", "$sum"}, bsoncxx::type::k_int64, 1},
    {"SELECT COUNT('a') FROM sales", {"0", "$group", "count('a')", "$sum"}, bsoncxx::type::k_int64, 1},
    // COUNT(x) adds a 32-bit 1 for each row whose x is not null.
    {"SELECT COUNT(amount) FROM sales",
     {"0", "$group", "count(amount)", "$sum", "$cond", "1"},
     bsoncxx::type::k_int32,
     1},
    // A literal keeps its own width.
    {"SELECT SUM(2) FROM sales", {"0", "$group", "sum(2)", "$sum"}, bsoncxx::type::k_int64, 2},
    // "$window": the 1 of COUNT(*) is 32-bit, frame offsets are 64-bit, directions and
    // "_id": 0 are 32-bit.
    {"SELECT COUNT(*) OVER () FROM sales",
     {"0", "$window", "$analyze", "0", "_0000", "$count"},
     bsoncxx::type::k_int32,
     1},
    {"SELECT SUM(amount) OVER (ORDER BY id ROWS BETWEEN 2 PRECEDING AND 3 FOLLOWING) FROM sales",
     {"0", "$window", "$analyze", "0", "$over", "$rows", "0"},
     bsoncxx::type::k_int64,
     -2},
    {"SELECT SUM(amount) OVER (ORDER BY id ROWS BETWEEN 2 PRECEDING AND 3 FOLLOWING) FROM sales",
     {"0", "$window", "$analyze", "0", "$over", "$rows", "1"},
     bsoncxx::type::k_int64,
     3},
    {"SELECT AVG(amount) OVER (ORDER BY quantity RANGE BETWEEN 0 PRECEDING AND 7 FOLLOWING) FROM sales",
     {"0", "$window", "$analyze", "0", "$over", "$range", "0"},
     bsoncxx::type::k_int64,
     0},
    {"SELECT SUM(amount) OVER (ORDER BY id ROWS 9223372036854775807 PRECEDING) FROM sales",
     {"0", "$window", "$analyze", "0", "$over", "$rows", "0"},
     bsoncxx::type::k_int64,
     -9223372036854775807},
    {"SELECT RANK() OVER (ORDER BY amount DESC) FROM sales",
     {"0", "$window", "$analyze", "0", "$over", "$orderBy", "1"},
     bsoncxx::type::k_int32,
     -1},
    {"SELECT RANK() OVER (ORDER BY amount) FROM sales",
     {"0", "$window", "$analyze", "0", "$over", "$orderBy", "1"},
     bsoncxx::type::k_int32,
     1},
    {"SELECT ROW_NUMBER() OVER () FROM sales",
     {"0", "$window", "$analyze", "0", "_0000", "$rowNumber"},
     bsoncxx::type::k_int32,
     0},
    {"SELECT id, ROW_NUMBER() OVER () FROM sales", {"0", "$window", "$project", "_id"}, bsoncxx::type::k_int32, 0},
    // "$join": a missing range bound is the lowest or the largest double.
    {"SELECT lo_orderkey FROM lineorder, discount_band WHERE lo_quantity > db_low",
     {"0", "$join", "$match", "0", "$lte", "$literal"},
     bsoncxx::type::k_double,
     largest,
     1,
     "joins/schema.json"},
    {"SELECT lo_orderkey FROM lineorder, discount_band WHERE lo_quantity < db_low",
     {"0", "$join", "$match", "0", "$gte", "$literal"},
     bsoncxx::type::k_double,
     lowest,
     1,
     "joins/schema.json"},
    {"SELECT * FROM lineorder JOIN discount_band ON lo_discount = db_id",
     {"0", "$join", "$project", "*"},
     bsoncxx::type::k_int32,
     1,
     1,
     "joins/schema.json"},
};

// Tells array positions from field names: "1" is an index, while "_0000" and "$sum" are names. The
// empty key is excluded first, because the search for a non-digit finds nothing in it either. A
// path therefore cannot go through a field whose name is all digits.
bool is_index(const std::string& key) {
    return !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
}

class pipeline_widths : public testing::TestWithParam<width_case> {};

TEST_P(pipeline_widths, keep_their_type_and_value) {
    const width_case& c = GetParam();
    test_session s(std::string(TEST_DATA_DIR "/golden/") + c.schema);
    // Set before the query is made, so that the setting is in force while the pipeline is built.
    // The row with 0 looks for it under $optimizer.
    s.tarnelw_optimizer = c.optimizer;
    query::query q(s, c.sql, true);

    // A view owns no data; the elements taken from it below point into the pipeline held by q,
    // which must outlive them.
    const auto stages = q.main_pipeline().view();
    ASSERT_NE(stages.find(std::stoul(c.path[0])), stages.end()) << c.sql;
    auto e = stages[std::stoul(c.path[0])];
    for (std::size_t i = 1; i < c.path.size(); ++i) {
        // For the path 0, $sort, $orderby, 1 the stage was picked above; the loop then follows two
        // names and takes the second element of the array.
        e = is_index(c.path[i]) ? e[static_cast<std::uint32_t>(std::stoul(c.path[i]))] : e[c.path[i]];
        // Stops at the first key that is absent and names it, so a changed stage layout is not
        // mistaken for a wrong type.
        ASSERT_TRUE(e) << c.sql << ": no " << c.path[i];
    }
    // The type must match before the number counts: a 32-bit 1 and a 64-bit 1 are equal as exact.
    ASSERT_EQ(e.type(), c.type) << c.sql;
    // Each getter fits one BSON type, so it is called only after the type is known. The integer
    // reads below replace the starting 0, and both widths convert without rounding.
    exact value = e.type() == bsoncxx::type::k_double ? e.get_double().value : 0;
    if (e.type() == bsoncxx::type::k_int32) value = e.get_int32().value;
    if (e.type() == bsoncxx::type::k_int64) value = e.get_int64().value;
    EXPECT_EQ(value, c.value) << c.sql;
}

// Makes one test per row, numbered by position. A row inserted in the middle shifts the numbers of
// those after it, which matters when a single case is picked by name.
INSTANTIATE_TEST_SUITE_P(cases, pipeline_widths, testing::ValuesIn(cases));

}  // namespace
}  // namespace tarnelsql
