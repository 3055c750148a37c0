// Pipeline assembly through the real engine: what the printed goldens cannot show.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../common/test_session.h"
#include "exception.h"
#include "json.h"
#include "pipeline.h"
#include "query/query.h"
#include "stage/match.h"
#include "stage/picker.h"

namespace tarnelsql {
namespace {

// Builds pipelines from statements parsed by the engine and checks their state before and after
// building, the names under which fields are found, the printed form and the description made for
// a subquery. Most tests parse without building and put their own pipeline on the master tree, so
// that they can look at it before build_pipeline() runs. The printing test lets the query build
// its main pipeline and reads only the text.
class pipeline_assembly : public testing::Test {
protected:
    test_session s{TEST_DATA_DIR "/golden/schema.json"};
};

TEST_F(pipeline_assembly, unbuilt_pipeline_is_empty_and_prints_nothing) {
    query::query q(s, "SELECT id FROM sales WHERE amount > 1", false);
    pipeline p(s, q.get_tree().master());
    EXPECT_TRUE(p.empty());
    EXPECT_FALSE(p.has_group());
    EXPECT_EQ(p.to_string(), "");
    p.build_pipeline();
    EXPECT_FALSE(p.empty());
    EXPECT_FALSE(p.has_group());
}

TEST_F(pipeline_assembly, fields_are_available_under_their_paths_before_any_stage) {
    query::query q(s, "SELECT `payment.method` FROM sales WHERE amount > 1", false);
    pipeline p(s, q.get_tree().master());
    const auto& item = q.get_tree().master()._select_list.front().expression;
    EXPECT_TRUE(p.get_projected().exists(*item));
    // The answer depends on when it is asked. Before building, the item is found under its path in
    // the stored document; after building, under the positional name _0000 of the first select
    // item.
    EXPECT_EQ(p.get_projected().lh(*item), "payment.method");
    p.build_pipeline();
    EXPECT_EQ(p.get_projected().lh(*item), "_0000");
}

TEST_F(pipeline_assembly, match_stage_leaves_the_pickers_list_unchanged) {
    query::query q(s, "SELECT id FROM sales WHERE amount > 1 AND quantity = 2", false);
    const auto& tree = q.get_tree().master();
    pipeline p(s, tree);
    // Both match stages share this picker. If building the first one used up conditions from the
    // picker's list, the second would come out shorter and the documents would differ.
    stage::picker picker(tree, false);
    projected names = p.projected();
    stage::match first(stage::step::early_match, tree, picker, names);
    first.build();
    stage::match second(stage::step::early_match, tree, picker, names);
    second.build();
    EXPECT_FALSE(first.view().empty());
    EXPECT_EQ(to_json(first.view()), to_json(second.view()));
    EXPECT_EQ(picker.get_to_match(stage::step::early_match).size(), 2u);
}

TEST_F(pipeline_assembly, two_stages_print_with_one_line_end_each) {
    query::query q(s, "SELECT id FROM sales WHERE amount > 1", true);
    const std::string text = q.main_pipeline().to_string();
    // Stages are separated by a comma on a line of its own. Finding that once and not again proves
    // exactly two stages.
    const auto separator = text.find("\n,\n");
    ASSERT_NE(separator, std::string::npos);
    EXPECT_EQ(text.find("\n,\n", separator + 1), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    // Together with the check above this allows one line end at the close, not two.
    EXPECT_NE(text[text.size() - 2], '\n');
}

TEST_F(pipeline_assembly, subquery_description_names_collection_query_and_column) {
    query::query q(s, "SELECT id FROM customers WHERE city = 'Oslo'", false);
    pipeline p(s, q.get_tree().master());
    bsoncxx::builder::basic::document doc;
    p.build_subselect(doc);
    EXPECT_EQ(doc.view()["$ns"].get_utf8().value, "customers");
    EXPECT_EQ(doc.view()["$q"]["city"].get_utf8().value, "Oslo");
    EXPECT_EQ(doc.view()["$p"].get_utf8().value, "id");
    // The description goes into the caller's document only; the pipeline itself gains no stage.
    EXPECT_TRUE(p.empty());
}

TEST_F(pipeline_assembly, subquery_description_refuses_limit) {
    query::query q(s, "SELECT id FROM customers LIMIT 3", false);
    pipeline p(s, q.get_tree().master());
    bsoncxx::builder::basic::document doc;
    try {
        p.build_subselect(doc);
        FAIL() << "no error";
    } catch (const not_supported& e) {
        EXPECT_EQ(e.to_string(), "ERROR 1235 (TLX15): LIMIT in a subquery not supported yet in TarnelSQL");
    }
    // The refusal must leave the caller's document untouched, without a half-written description.
    EXPECT_TRUE(doc.view().empty());
}

}  // namespace
}  // namespace tarnelsql
