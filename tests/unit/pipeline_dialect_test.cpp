/*
 * Checks the stages that the dialect helpers append to a mongocxx pipeline, by reading them back
 * through its array view. Each test starts with an empty pipeline, so an index in the array is the
 * position of the call that added the stage.
 */
#include <gtest/gtest.h>

#include "bsoncxx/builder.h"
#include "json.h"
#include "pipeline.h"

namespace tarnelsql {
namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;

TEST(pipeline_dialect, distinct_then_optimizer_in_order_of_appending) {
    mongocxx::pipeline p;
    dialect::distinct(p);
    dialect::disable_optimizer(p);
    const auto stages = p.view_array();
    // The type is checked besides the value, so a 2 stored as a double or a 64-bit integer fails.
    EXPECT_EQ(stages[0]["$distinct"].type(), bsoncxx::type::k_int32);
    EXPECT_EQ(stages[0]["$distinct"].get_int32().value, 2);
    EXPECT_EQ(stages[1]["$optimizer"].type(), bsoncxx::type::k_int32);
    EXPECT_EQ(stages[1]["$optimizer"].get_int32().value, 0);
    // An index past the end gives an element that converts to false, which proves that each call
    // added just one stage.
    EXPECT_FALSE(stages[2]);
}

TEST(pipeline_dialect, unwind_with_field_first_and_conditions_unchanged) {
    mongocxx::pipeline p;
    const auto conditions = make_document(kvp("price", make_document(kvp("$gt", 5))));
    dialect::unwind(p, "$items", conditions.view());
    const auto body = p.view_array()[0]["$unwind"].get_document().value;
    // Walked by iterator because the order of the keys is under test; a lookup by name would
    // accept either order.
    auto it = body.begin();
    ASSERT_NE(it, body.end());
    EXPECT_EQ(it->key(), "field");
    EXPECT_EQ(it->get_utf8().value, "$items");
    ++it;
    ASSERT_NE(it, body.end());
    EXPECT_EQ(it->key(), "$elemMatch");
    EXPECT_EQ(to_json(it->get_document().value), to_json(conditions.view()));
    ++it;
    EXPECT_EQ(it, body.end());
}

TEST(pipeline_dialect, documents_are_embedded_under_their_stage_key) {
    mongocxx::pipeline p;
    const auto body = make_document(kvp("append", "target"));
    dialect::out(p, body.view());
    dialect::join(p, body.view());
    dialect::window(p, body.view());
    const auto stages = p.view_array();
    EXPECT_EQ(stages[0]["$out"]["append"].get_utf8().value, "target");
    EXPECT_EQ(stages[1]["$join"]["append"].get_utf8().value, "target");
    EXPECT_EQ(stages[2]["$window"]["append"].get_utf8().value, "target");
}

}  // namespace
}  // namespace tarnelsql
