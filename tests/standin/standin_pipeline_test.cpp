// The stand-in's filter, projection and pipeline evaluation, without a server.
#include <gtest/gtest.h>

#include <ostream>

#include "command_error.h"
#include "document.h"
#include "filter.h"
#include "pipeline.h"
#include "projection.h"

namespace standin {
namespace {

const char* const sample = R"({"_id": 1, "a": 5, "b": "x", "c": {"d": 2.5}, "n": null, "t": true})";

struct filter_case {
    const char* filter;
    bool expected;
};

std::ostream& operator<<(std::ostream& out, const filter_case& c) { return out << c.filter; }

class filter_test : public testing::TestWithParam<filter_case> {};

TEST_P(filter_test, matches_sample_document) {
    document doc = document::from_json(sample);
    document filter = document::from_json(GetParam().filter);
    EXPECT_EQ(matches(doc.get(), filter.get()), GetParam().expected) << GetParam().filter;
}

INSTANTIATE_TEST_SUITE_P(
    cases, filter_test,
    testing::Values(
        filter_case{"{}", true}, filter_case{R"({"a": 5})", true}, filter_case{R"({"a": 5.0})", true},
        filter_case{R"({"a": {"$numberLong": "5"}})", true}, filter_case{R"({"a": "5"})", false},
        filter_case{R"({"b": "x", "a": 5})", true}, filter_case{R"({"b": "y"})", false},
        filter_case{R"({"c.d": 2.5})", true}, filter_case{R"({"missing": null})", true},
        filter_case{R"({"n": null})", true}, filter_case{R"({"a": {"$gt": 4, "$lt": 6}})", true},
        filter_case{R"({"a": {"$gte": 6}})", false}, filter_case{R"({"a": {"$lte": 5}})", true},
        filter_case{R"({"a": {"$gt": "a"}})", false}, filter_case{R"({"a": {"$ne": 5}})", false},
        filter_case{R"({"a": {"$in": [1, 5]}})", true}, filter_case{R"({"a": {"$nin": [1, 5]}})", false},
        filter_case{R"({"missing": {"$exists": false}})", true}, filter_case{R"({"t": {"$exists": true}})", true},
        filter_case{R"({"$or": [{"a": 1}, {"b": "x"}]})", true},
        filter_case{R"({"$and": [{"a": 5}, {"b": "y"}]})", false}, filter_case{R"({"$nor": [{"a": 1}]})", true},
        filter_case{R"({"b": {"$regex": "^X$", "$options": "i"}})", true},
        filter_case{R"({"b": {"$regex": "^X$"}})", false}, filter_case{R"({"a": {"$regex": "5"}})", false}));

TEST(filter, refuses_operators_it_cannot_evaluate) {
    document doc = document::from_json(sample);
    for (const char* filter : {R"({"b": {"$regex": "x", "$options": "s"}})", R"({"b": {"$regex": "("}})",
                               R"({"$where": "1"})", R"({"a": {"$noSuchOperator": [1, 2]}})"}) {
        document parsed = document::from_json(filter);
        EXPECT_THROW(matches(doc.get(), parsed.get()), command_error) << filter;
    }
}

struct projection_case {
    const char* projection_doc;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const projection_case& c) { return out << c.projection_doc; }

class projection_test : public testing::TestWithParam<projection_case> {};

TEST_P(projection_test, projects_sample_document) {
    document doc = document::from_json(R"({"_id": 1, "a": 5, "b": "x", "c": {"d": 2}})");
    document projection_doc = document::from_json(GetParam().projection_doc);
    document expected = document::from_json(GetParam().expected);
    EXPECT_EQ(project(doc.get(), projection_doc.get()).to_json(), expected.to_json()) << GetParam().projection_doc;
}

INSTANTIATE_TEST_SUITE_P(
    cases, projection_test,
    testing::Values(projection_case{R"({"a": 1})", R"({"_id": 1, "a": 5})"},
                    projection_case{R"({"b": true, "_id": 0})", R"({"b": "x"})"},
                    projection_case{R"({"a": 0})", R"({"_id": 1, "b": "x", "c": {"d": 2}})"},
                    projection_case{R"({"_id": 0})", R"({"a": 5, "b": "x", "c": {"d": 2}})"},
                    projection_case{R"({"x": "$a", "y": "$c.d", "z": "$nothing"})", R"({"_id": 1, "x": 5, "y": 2})"},
                    projection_case{R"({"k": {"$literal": 1}, "s": "text"})", R"({"_id": 1, "k": 1, "s": "text"})"},
                    projection_case{R"({"*": 1, "a": "$b", "e": {"$literal": 0}})",
                                    R"({"_id": 1, "a": "x", "b": "x", "c": {"d": 2}, "e": 0})"},
                    // A dotted key writes nested documents, sharing the one above.
                    projection_case{R"({"p.q": "$a", "p.r.s": "$b", "_id": 0})", R"({"p": {"q": 5, "r": {"s": "x"}}})"},
                    projection_case{R"({"c.d": 1, "c.e": "$a", "_id": 0})", R"({"c": {"d": 2, "e": 5}})"},
                    projection_case{R"({"*": 1, "c.e": "$a"})",
                                    R"({"_id": 1, "a": 5, "b": "x", "c": {"d": 2, "e": 5}})"}));

TEST(projection, refuses_a_path_beside_a_path_below_it) {
    document doc = document::from_json(R"({"a": 1, "b": "x"})");
    for (const char* json :
         {R"({"p": "$a", "p.q": "$a"})", R"({"p.q.r": 1, "p.q": "$a"})", R"({"*": 1, "b.c": "$a"})"}) {
        document projection_doc = document::from_json(json);
        EXPECT_THROW(project(doc.get(), projection_doc.get()), command_error) << json;
    }
}

TEST(projection, refuses_expressions_it_cannot_evaluate) {
    document doc = document::from_json(R"({"a": 1})");
    document projection_doc = document::from_json(R"({"x": {"$noSuchOperator": ["$a", "b"]}})");
    EXPECT_THROW(project(doc.get(), projection_doc.get()), command_error);
}

std::vector<std::string> run(const char* pipeline_json) {
    std::vector<document> docs;
    for (const char* json : {R"({"a": 3, "g": "p"})", R"({"a": 1, "g": "q"})", R"({"a": 2, "g": "p"})",
                             R"({"a": 5, "g": "q"})", R"({"a": 4, "g": "p"})"})
        docs.push_back(document::from_json(json));
    document wrapper = document::from_json(std::string(R"({"p": )") + pipeline_json + "}");
    bson_iter_t iter;
    bson_iter_init_find(&iter, wrapper.get(), "p");
    uint32_t length;
    const uint8_t* data;
    bson_iter_array(&iter, &length, &data);
    document pipeline = document::adopt(bson_new_from_data(data, length));
    std::vector<std::string> values;
    for (const document& doc : run_pipeline(docs, pipeline.get())) {
        bson_iter_t a;
        values.push_back(bson_iter_init_find(&a, doc.get(), "a") ? std::to_string(bson_iter_as_int64(&a)) : "-");
    }
    return values;
}

TEST(pipeline, evaluates_stages_in_order) {
    using values = std::vector<std::string>;
    EXPECT_EQ(run("[]"), (values{"3", "1", "2", "5", "4"}));
    EXPECT_EQ(run(R"([{"$sort": {"a": 1}}, {"$skip": 1}, {"$limit": 2}])"), (values{"2", "3"}));
    EXPECT_EQ(run(R"([{"$match": {"g": "p"}}, {"$sort": {"a": -1}}])"), (values{"4", "3", "2"}));
    EXPECT_EQ(run(R"([{"$sort": {"g": 1, "a": -1}}, {"$project": {"_id": 0, "g": 1}}])"),
              (values{"-", "-", "-", "-", "-"}));
}

TEST(pipeline, runs_server_stages_and_refuses_malformed_ones) {
    EXPECT_EQ(run(R"([{"$optimizer": 0}, {"$distinct": 2}, {"$limit": 1}])"), std::vector<std::string>{"3"});
    EXPECT_THROW(run(R"([{"$join": {"x": 1}}])"), command_error);
    EXPECT_THROW(run(R"([{"$window": {}}])"), command_error);
}

}  // namespace
}  // namespace standin
