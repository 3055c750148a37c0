// The stand-in's stages: each case runs a pipeline over documents and compares the rows it
// returns, in order, with the expected ones (relaxed JSON, so 2 and 2.0 differ).
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "command_error.h"
#include "document.h"
#include "pipeline.h"

namespace standin {
namespace {

std::vector<document> parse_array(const std::string& json) {
    document wrapper = document::from_json(R"({"a": )" + json + "}");
    bson_iter_t iter, item;
    bson_iter_init_find(&iter, wrapper.get(), "a");
    bson_iter_recurse(&iter, &item);
    std::vector<document> out;
    while (bson_iter_next(&item)) {
        uint32_t length;
        const uint8_t* data;
        bson_iter_document(&item, &length, &data);
        out.push_back(document::adopt(bson_new_from_data(data, length)));
    }
    return out;
}

document parse_pipeline(const std::string& json) {
    document wrapper = document::from_json(R"({"a": )" + json + "}");
    bson_iter_t iter;
    bson_iter_init_find(&iter, wrapper.get(), "a");
    uint32_t length;
    const uint8_t* data;
    bson_iter_array(&iter, &length, &data);
    return document::adopt(bson_new_from_data(data, length));
}

std::string relaxed(const std::vector<document>& rows) {
    std::string out;
    for (const document& row : rows) {
        char* text = bson_as_relaxed_extended_json(row.get(), nullptr);
        out += std::string(text) + "\n";
        bson_free(text);
    }
    return out;
}

struct database {
    std::map<std::string, std::vector<document>> _collections;
    pipeline_context context() {
        pipeline_context out;
        out._read = [this](const std::string& name) { return _collections[name]; };
        out._append = [this](const std::string& name, std::vector<document> rows) {
            for (document& row : rows) _collections[name].push_back(std::move(row));
        };
        return out;
    }
};

// The other collections a "$join" reads.
database sample_database() {
    database db;
    db._collections["dim"] = parse_array(R"([{"k": 1, "name": "one", "z": "n1"}, {"k": 2, "name": "two", "z": "n2"},
                                             {"k": 2, "name": "deux", "z": "n9"}, {"k": null, "name": "none"}])");
    db._collections["sub"] = parse_array(R"([{"z": "n1", "label": "first"}, {"z": "n2", "label": "second"}])");
    db._collections["band"] = parse_array(R"([{"lo": 0, "hi": 5, "b": "low"}, {"lo": 5, "hi": 100, "b": "high"}])");
    return db;
}

std::vector<document> run(const std::string& pipeline, const std::string& documents, database& db) {
    document stages = parse_pipeline(pipeline);
    return run_pipeline(parse_array(documents), stages.get(), db.context());
}

struct stage_case {
    const char* _pipeline;
    const char* _documents;
    const char* _expected;
};

std::ostream& operator<<(std::ostream& out, const stage_case& c) { return out << c._pipeline; }

class stage_test : public testing::TestWithParam<stage_case> {};

TEST_P(stage_test, computes_the_expected_rows) {
    database db = sample_database();
    EXPECT_EQ(relaxed(run(GetParam()._pipeline, GetParam()._documents, db)), relaxed(parse_array(GetParam()._expected)))
        << GetParam()._pipeline;
}

const char* const grouped = R"([{"g": "p", "x": 1}, {"g": "q", "x": null}, {"g": "p", "x": 2.5}, {"g": "q"},
                                {"x": 4}, {"g": null, "x": "t"}])";
const char* const windowed = R"([{"_id": 1, "g": "a", "o": 1, "x": 10}, {"_id": 2, "g": "a", "o": 2, "x": 20},
                                 {"_id": 3, "g": "a", "o": 2, "x": 30}, {"_id": 4, "g": "b", "o": 5, "x": null},
                                 {"_id": 5, "g": "a", "o": 4, "x": 40}])";
const char* const facts = R"([{"_id": 1, "k": 1, "v": 3}, {"_id": 2, "k": 2, "v": 7}, {"_id": 3, "k": null, "v": 50},
                              {"_id": 4, "k": 9, "v": -1}])";

// A window function over `windowed`, each row shown as {"i": _id, "w": value}.
#define WINDOW(function, over)                                            \
    R"([{"$window": {"$analyze": [{"w": )" function R"(, "$over": )" over \
    R"(}], "$project": {"i": "$_id", "_id": 0}}}])"

INSTANTIATE_TEST_SUITE_P(
    group, stage_test,
    testing::Values(
        stage_case{R"([{"$group": {"_id": "$g", "s": {"$sum": "$x"}, "a": {"$avg": "$x"}, "lo": {"$min": "$x"},
                                   "hi": {"$max": "$x"}, "f": {"$first": "$x"}}}])",
                   grouped,
                   R"([{"_id": "p", "s": 3.5, "a": 1.75, "lo": 1, "hi": 2.5, "f": 1},
                       {"_id": "q", "s": 0, "a": null, "lo": null, "hi": null, "f": null},
                       {"_id": null, "s": 4, "a": 4.0, "lo": 4, "hi": "t", "f": 4}])"},
        stage_case{R"([{"$group": {"_id": null, "n": {"$sum": {"$numberLong": "1"}}}}])", grouped,
                   R"([{"_id": null, "n": 6}])"},
        stage_case{R"([{"$group": {"_id": null, "n": {"$sum": 1}}}])", "[]", "[]"},
        stage_case{R"([{"$group": {"_id": {"a": "$a", "b": "$b"}, "n": {"$sum": 1}}}])",
                   R"([{"a": 1, "b": null}, {"a": 1}, {"a": 2, "b": 3}])",
                   R"([{"_id": {"a": 1, "b": null}, "n": 2}, {"_id": {"a": 2, "b": 3}, "n": 1}])"},
        stage_case{R"([{"$group": {"_id": null, "sp": {"$stdDevPop": "$x"}, "vp": {"$varPop": "$x"},
                                   "d": {"$countDistinct": "$x"}, "l": {"$listAgg": "$x"}}}])",
                   R"([{"x": 2}, {"x": 4}, {"x": 4.0}, {"x": null}, {"x": "s"}, {"x": 4}, {"x": 5}, {"x": 5}, {"x": 7},
                       {"x": 9}])",
                   R"([{"_id": null, "sp": 2.0, "vp": 4.0, "d": 6, "l": "2,4,4,s,4,5,5,7,9"}])"},
        stage_case{R"([{"$group": {"_id": "$g", "ss": {"$stdDevSamp": "$x"}, "vs": {"$varSamp": "$x"}}}])",
                   R"([{"g": 1, "x": 1}, {"g": 1, "x": 3}, {"g": 1, "x": 5}, {"g": 2, "x": 1}, {"g": 2}])",
                   R"([{"_id": 1, "ss": 2.0, "vs": 4.0}, {"_id": 2, "ss": null, "vs": null}])"},
        stage_case{R"([{"$group": {"_id": "$g", "n": {"$sum": 1}, "$having": {"n": {"$gt": 1}}}}])",
                   R"([{"g": 1}, {"g": 1}, {"g": 2}])", R"([{"_id": 1, "n": 2}])"}));

INSTANTIATE_TEST_SUITE_P(
    window, stage_test,
    testing::Values(
        stage_case{WINDOW(R"({"$rowNumber": 0})", R"({"$orderBy": ["$o", 1], "$partitionBy": {"g": "$g"}})"), windowed,
                   R"([{"i": 1, "w": 1}, {"i": 2, "w": 2}, {"i": 3, "w": 3}, {"i": 4, "w": 1}, {"i": 5, "w": 4}])"},
        stage_case{WINDOW(R"({"$rank": 0})", R"({"$orderBy": ["$o", 1], "$partitionBy": {"g": "$g"}})"), windowed,
                   R"([{"i": 1, "w": 1}, {"i": 2, "w": 2}, {"i": 3, "w": 2}, {"i": 4, "w": 1}, {"i": 5, "w": 4}])"},
        stage_case{WINDOW(R"({"$denseRank": 0})", R"({"$orderBy": ["$o", -1]})"), windowed,
                   R"([{"i": 1, "w": 4}, {"i": 2, "w": 3}, {"i": 3, "w": 3}, {"i": 4, "w": 1}, {"i": 5, "w": 2}])"},
        stage_case{WINDOW(R"({"$percentRank": 0})", R"({"$orderBy": ["$o", 1]})"), windowed,
                   R"([{"i": 1, "w": 0.0}, {"i": 2, "w": 0.25}, {"i": 3, "w": 0.25}, {"i": 4, "w": 1.0},
                       {"i": 5, "w": 0.75}])"},
        stage_case{WINDOW(R"({"$cumeDist": 0})", R"({"$orderBy": ["$o", 1], "$partitionBy": {"g": "$g"}})"), windowed,
                   R"([{"i": 1, "w": 0.25}, {"i": 2, "w": 0.75}, {"i": 3, "w": 0.75}, {"i": 4, "w": 1.0},
                       {"i": 5, "w": 1.0}])"},
        stage_case{WINDOW(R"({"$nTile": [2]})", R"({"$orderBy": ["$o", 1]})"), windowed,
                   R"([{"i": 1, "w": 1}, {"i": 2, "w": 1}, {"i": 3, "w": 1}, {"i": 4, "w": 2}, {"i": 5, "w": 2}])"},
        // With ORDER BY and no frame: the rows up to the current one and its peers.
        stage_case{
            WINDOW(R"({"$sum": ["$x"]})", R"({"$orderBy": ["$o", 1], "$partitionBy": {"g": "$g"}})"), windowed,
            R"([{"i": 1, "w": 10}, {"i": 2, "w": 60}, {"i": 3, "w": 60}, {"i": 4, "w": 0}, {"i": 5, "w": 100}])"},
        stage_case{
            WINDOW(R"({"$sum": ["$x"]})", R"({"$orderBy": ["$o", 1], "$rows": [-1, 1]})"), windowed,
            R"([{"i": 1, "w": 30}, {"i": 2, "w": 60}, {"i": 3, "w": 90}, {"i": 4, "w": 40}, {"i": 5, "w": 70}])"},
        stage_case{WINDOW(R"({"$sum": ["$x"]})", R"({"$orderBy": ["$o", 1], "$rows": [1, "$unbounded"]})"), windowed,
                   R"([{"i": 1, "w": 90}, {"i": 2, "w": 70}, {"i": 3, "w": 40}, {"i": 4, "w": 0}, {"i": 5, "w": 0}])"},
        stage_case{
            WINDOW(R"({"$sum": ["$x"]})", R"({"$orderBy": ["$o", 1], "$range": [-2, "$currentRow"]})"), windowed,
            R"([{"i": 1, "w": 10}, {"i": 2, "w": 60}, {"i": 3, "w": 60}, {"i": 4, "w": 40}, {"i": 5, "w": 90}])"},
        // A row whose key is null is no neighbour of the numeric keys beside it.
        stage_case{WINDOW(R"({"$sum": ["$x"]})", R"({"$orderBy": ["$o", 1], "$range": [-5, 5]})"),
                   R"([{"_id": 1, "o": null, "x": 1}, {"_id": 2, "o": 10, "x": 2}, {"_id": 3, "o": 20, "x": 4},
                       {"_id": 4, "o": 13, "x": 8}])",
                   R"([{"i": 1, "w": 1}, {"i": 2, "w": 10}, {"i": 3, "w": 4}, {"i": 4, "w": 10}])"},
        stage_case{WINDOW(R"({"$count": ["$x"]})", R"({"$partitionBy": {"g": "$g"}})"), windowed,
                   R"([{"i": 1, "w": 4}, {"i": 2, "w": 4}, {"i": 3, "w": 4}, {"i": 4, "w": 0}, {"i": 5, "w": 4}])"},
        stage_case{R"([{"$window": {"$analyze": [{"w": {"$count": 1}}], "$project": {"i": "$_id", "_id": 0}}},
                       {"$limit": 2}])",
                   windowed, R"([{"i": 1, "w": 5}, {"i": 2, "w": 5}])"},
        stage_case{
            WINDOW(R"({"$max": ["$x"]})", R"({"$partitionBy": {"g": "$g"}})"), windowed,
            R"([{"i": 1, "w": 40}, {"i": 2, "w": 40}, {"i": 3, "w": 40}, {"i": 4, "w": null}, {"i": 5, "w": 40}])"}));

INSTANTIATE_TEST_SUITE_P(
    join, stage_test,
    testing::Values(
        stage_case{R"([{"$join": {"$joined": {"d": "dim"}, "$match": [{"k": "$d.$k"}],
                                  "$project": {"v": "$v", "d||name": "$d.$name", "_id": 0}}}])",
                   facts, R"([{"v": 3, "d||name": "one"}, {"v": 7, "d||name": "two"}, {"v": 7, "d||name": "deux"}])"},
        stage_case{R"([{"$join": {"$joined": {"d": "dim"}, "$match": [{"k": "$d.$k"}], "$outer": ["d"],
                                  "$selector": {"d": {"name": {"$ne": "deux"}}},
                                  "$project": {"v": "$v", "d||name": "$d.$name", "_id": 0}}}])",
                   facts, R"([{"v": 3, "d||name": "one"}, {"v": 7, "d||name": "two"}, {"v": 50}, {"v": -1}])"},
        // A snowflake: a dimension row that its own inner join drops does not join.
        stage_case{R"([{"$join": {"$joined": {"d": "dim"}, "$match": [{"k": "$d.$k"}],
                                  "d": {"$joined": {"s": "sub"}, "$match": [{"z": "$s.$z"}]},
                                  "$project": {"v": "$v", "s||label": "$s.$label", "_id": 0}}}])",
                   facts, R"([{"v": 3, "s||label": "first"}, {"v": 7, "s||label": "second"}])"},
        stage_case{
            R"([{"$join": {"$joined": {"b": "band"}, "$match": [{"$value": "$v", "$gte": "$b.$lo", "$lt": "$b.$hi"}],
                                  "$project": {"v": "$v", "b||b": "$b.$b", "_id": 0}}}])",
            facts, R"([{"v": 3, "b||b": "low"}, {"v": 7, "b||b": "high"}, {"v": 50, "b||b": "high"}])"},
        stage_case{R"([{"$join": {"$joined": {"b": "band"},
                                  "$match": [{"$value": "$v", "$gt": "$b.$hi", "$lte": {"$literal": 1.7976931348623157e+308}}],
                                  "$project": {"v": "$v", "b||b": "$b.$b", "_id": 0}}}])",
                   facts, R"([{"v": 7, "b||b": "low"}, {"v": 50, "b||b": "low"}])"},
        stage_case{
            R"([{"$join": {"$joined": {"d": "dim"}, "$match": [{"$eq": ["$k", "$d.$k"]}],
                                  "$project": {"d||name": "$d.$name", "*": 1}, "$having": {"d||name": {"$ne": "two"}}}}])",
            facts,
            R"([{"_id": 1, "k": 1, "v": 3, "d||name": "one"}, {"_id": 2, "k": 2, "v": 7, "d||name": "deux"}])"}));

INSTANTIATE_TEST_SUITE_P(
    rows, stage_test,
    testing::Values(
        stage_case{R"([{"$unwind": "$t"}])",
                   R"([{"_id": 1, "t": ["a", "b"]}, {"_id": 2, "t": []}, {"_id": 3}, {"_id": 4, "t": null},
                       {"_id": 5, "t": "c"}])",
                   R"([{"_id": 1, "t": "a"}, {"_id": 1, "t": "b"}, {"_id": 5, "t": "c"}])"},
        stage_case{R"([{"$unwind": {"field": "$items", "$elemMatch": {"p": {"$gt": 2}}}}, {"$unwind": "$items.c"}])",
                   R"([{"_id": 1, "items": [{"p": 3, "c": ["x", "y"]}, {"p": 7, "c": ["z"]}]},
                       {"_id": 2, "items": [{"p": 1, "c": ["w"]}]}])",
                   R"([{"_id": 1, "items": {"p": 3, "c": "x"}}, {"_id": 1, "items": {"p": 3, "c": "y"}},
                       {"_id": 1, "items": {"p": 7, "c": "z"}}])"},
        stage_case{R"([{"$sort": {"$orderby": ["$b", -1, "$a", 1]}}])",
                   R"([{"a": 1, "b": 5}, {"a": 2, "b": 1}, {"a": 3, "b": 5}, {"a": 4}])",
                   R"([{"a": 1, "b": 5}, {"a": 3, "b": 5}, {"a": 2, "b": 1}, {"a": 4}])"},
        stage_case{R"([{"$distinct": 2}])", R"([{"a": 1, "b": null}, {"a": 1}, {"a": 1.0, "b": null}, {"a": 2}])",
                   R"([{"a": 1, "b": null}, {"a": 2}])"},
        stage_case{R"([{"$optimizer": 0}, {"$skip": 1}, {"$limit": 1}])", R"([{"a": 1}, {"a": 2}, {"a": 3}])",
                   R"([{"a": 2}])"}));

TEST(stages, out_appends_to_a_collection_and_returns_no_rows) {
    database db = sample_database();
    EXPECT_TRUE(run(R"([{"$out": {"append": "band"}}])", R"([{"lo": 100}])", db).empty());
    EXPECT_EQ(db._collections["band"].size(), 3u);
    EXPECT_EQ(db._collections["band"].back().to_json(), document::from_json(R"({"lo": 100})").to_json());
}

TEST(stages, refuse_what_they_cannot_run) {
    for (const char* pipeline :
         {R"([{"$bogus": {}}])", R"([{"$addFields": {"a": 1}}])", R"([{"$match": {}, "$limit": 1}])",
          R"([{"$distinct": 1}])", R"([{"$optimizer": "off"}])", R"([{"$out": "t"}])",
          R"([{"$out": {"append": "t", "mode": 1}}])", R"([{"$sort": {"a": 2}}])", R"([{"$unwind": "a"}])",
          R"([{"$group": {"n": {"$sum": 1}}}])", R"([{"$group": {"_id": null, "m": {"$median": "$a"}}}])",
          R"([{"$window": {"$analyze": [{"w": {"$lead": 0}}]}}])",
          R"([{"$window": {"$analyze": [{"w": {"$sum": ["$a"]}, "$over": {"$rows": [1.5, 2]}}]}}])",
          R"([{"$join": {"$joined": {"d": "dim"}, "$match": [{"k": "$e.$k"}], "$project": {}}}])"}) {
        database db = sample_database();
        EXPECT_THROW(run(pipeline, R"([{"a": 1}])", db), command_error) << pipeline;
    }
    // Without a database behind it a pipeline cannot join or write.
    document join = parse_pipeline(R"([{"$join": {"$joined": {"d": "dim"}, "$match": [], "$project": {}}}])");
    EXPECT_THROW(run_pipeline(parse_array(R"([{"a": 1}])"), join.get()), command_error);
}

}  // namespace
}  // namespace standin
