// Values of the join document that the printed text cannot pin: the exact doubles that
// fill a missing range bound and the integer width of "*".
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

// One expected value with its place in the join document. The value is a double for both types,
// which holds the 32-bit 1 exactly, so a single field serves all cases.
struct join_value_case {
    const char* sql;
    // Keys below the "$join" document; a key of digits indexes an array.
    std::vector<std::string> path;
    bsoncxx::type type;
    double value;
};

// lowest() is the most negative double; min() would be the smallest positive normal one and no
// lower bound at all.
const double lowest = std::numeric_limits<double>::lowest();
const double largest = std::numeric_limits<double>::max();

// With lo_quantity > db_low the range has a lower bound only, so "$lte" is filled with the largest
// double; with < it is "$gte" that lacks a bound and gets the lowest.
const std::vector<join_value_case> cases = {
    {"SELECT lo_orderkey FROM lineorder, discount_band WHERE lo_quantity > db_low",
     {"$match", "0", "$lte", "$literal"},
     bsoncxx::type::k_double,
     largest},
    {"SELECT lo_orderkey FROM lineorder, discount_band WHERE lo_quantity < db_low",
     {"$match", "0", "$gte", "$literal"},
     bsoncxx::type::k_double,
     lowest},
    {"SELECT * FROM lineorder JOIN discount_band ON lo_discount = db_id", {"$project", "*"}, bsoncxx::type::k_int32, 1},
};

// "0" is an index; "$lte" and the empty key are not.
bool is_index(const std::string& key) {
    return !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
}

class join_values : public testing::TestWithParam<join_value_case> {};

TEST_P(join_values, keep_their_type_and_value) {
    const join_value_case& c = GetParam();
    test_session s(TEST_DATA_DIR "/golden/joins/schema.json");
    query::query q(s, c.sql, true);

    // A default element tests as false, so it stays so when no stage has a "$join". With several
    // such stages the last one is kept.
    bsoncxx::document::element e;
    for (const auto& stage : q.main_pipeline().view()) {
        if (stage.get_document().value["$join"]) e = stage.get_document().value["$join"];
    }
    ASSERT_TRUE(e) << c.sql << ": no $join stage";
    // Each turn goes one level down, so "$match", "0", "$lte", "$literal" ends at the number
    // itself. A missing key ends the test and is named in the message.
    for (const auto& key : c.path) {
        // Arrays are indexed by a 32-bit unsigned number and documents by a string, hence the two
        // forms.
        e = is_index(key) ? e[static_cast<std::uint32_t>(std::stoul(key))] : e[key];
        ASSERT_TRUE(e) << c.sql << ": no " << key;
    }
    // The type is settled first because the getters below throw on an element of another type.
    ASSERT_EQ(e.type(), c.type) << c.sql;
    if (c.type == bsoncxx::type::k_double) {
        EXPECT_EQ(e.get_double().value, c.value) << c.sql;
    } else {
        EXPECT_EQ(e.get_int32().value, c.value) << c.sql;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, join_values, testing::ValuesIn(cases));

}  // namespace
}  // namespace tarnelsql
