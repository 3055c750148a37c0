#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bsoncxx/builder.h"
#include "bsoncxx/exception.h"
#include "bsoncxx/json.h"
#include "bsoncxx/types.h"
#include "bsoncxx/value.h"
#include "mongocxx/client.h"
#include "mongocxx/exception.h"
#include "mongocxx/instance.h"
#include "mongocxx/pipeline.h"
#include "mongocxx/uri.h"

namespace {

using bsoncxx::type;
using bsoncxx::builder::basic::array;
using bsoncxx::builder::basic::document;
using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_array;
using bsoncxx::builder::basic::make_document;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;
namespace types = bsoncxx::types;

std::string legacy(bsoncxx::document::view v) { return bsoncxx::to_json(v); }

TEST(bson_builder, integer_widths_follow_the_cpp_type) {
    const auto doc = make_document(kvp("i", 1), kvp("l", 1L), kvp("ll", 1LL), kvp("i32", std::int32_t{2}),
                                   kvp("i64", std::int64_t{2}), kvp("d", 1.0), kvp("b", true));
    const std::vector<std::pair<std::string, type>> expected = {
        {"i", type::k_int32},   {"l", type::k_int64},  {"ll", type::k_int64}, {"i32", type::k_int32},
        {"i64", type::k_int64}, {"d", type::k_double}, {"b", type::k_bool},
    };
    for (const auto& [key, t] : expected) {
        EXPECT_EQ(doc.view()[key].type(), t) << key;
    }
}

TEST(bson_builder, strings_of_every_kind_are_utf8) {
    const std::string s = "str";
    const auto doc = make_document(kvp("literal", "a"), kvp("string", s), kvp("view", std::string_view("v")),
                                   kvp(std::string("key"), std::string(1, '\0') + "x"));
    EXPECT_EQ(legacy(doc.view()), R"({ "literal" : "a", "string" : "str", "view" : "v", "key" : "\u0000x" })");
    EXPECT_EQ(doc.view()["key"].get_utf8().value, std::string_view("\0x", 2));
}

TEST(bson_builder, nests_documents_and_arrays_by_callback) {
    document doc;
    doc.append(kvp("$match", [](sub_document m) {
        m.append(
            kvp("a", [](sub_document op) { op.append(kvp("$in", [](sub_array arr) { arr.append(1, "x", 2.5); })); }));
    }));
    doc.append(kvp("list", [](sub_array arr) {
        arr.append([](sub_document d) { d.append(kvp("k", types::b_null{})); });
        arr.append([](sub_array inner) { inner.append(true); });
    }));
    EXPECT_EQ(legacy(doc.view()),
              R"({ "$match" : { "a" : { "$in" : [ 1, "x", 2.5 ] } }, "list" : [ { "k" : null }, [ true ] ] })");
}

TEST(bson_builder, array_handles_share_their_position_count) {
    array arr;
    const auto add = [](sub_array a, int v) { a.append(v); };
    add(arr, 1);
    add(arr, 2);
    arr.append(3);
    const auto view = arr.view();
    std::vector<std::string> keys;
    for (const auto& e : view) {
        keys.emplace_back(e.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(view[2].get_int32().value, 3);
    EXPECT_FALSE(view[3]);
}

TEST(bson_builder, appends_views_values_and_concatenations) {
    const auto inner = make_document(kvp("x", 1), kvp("y", 2));
    const auto list = make_array(1, 2);
    document doc;
    doc.append(kvp("doc", inner.view()), kvp("val", inner), kvp("arr", list.view()));
    doc.append(bsoncxx::builder::concatenate(inner.view()));
    doc.append(kvp("v", types::value(types::b_int64{7})));
    EXPECT_EQ(legacy(doc.view()), R"({ "doc" : { "x" : 1, "y" : 2 }, "val" : { "x" : 1, "y" : 2 }, "arr" : [ 1, 2 ], )"
                                  R"("x" : 1, "y" : 2, "v" : 7 })");
}

TEST(bson_builder, extract_leaves_the_builder_empty_and_moves_keep_contents) {
    document doc;
    doc.append(kvp("a", 1));
    document moved(std::move(doc));
    EXPECT_TRUE(doc.view().empty());
    doc.append(kvp("b", 2));  // a moved-from builder stays usable
    const auto value = moved.extract();
    EXPECT_TRUE(moved.view().empty());
    EXPECT_EQ(legacy(value.view()), R"({ "a" : 1 })");
    EXPECT_EQ(legacy(doc.view()), R"({ "b" : 2 })");

    array arr;
    arr.append(1);
    array other = std::move(arr);
    other.append(2);
    arr.append(3);
    EXPECT_EQ(legacy(other.extract().view().as_document()), R"({ "0" : 1, "1" : 2 })");
    EXPECT_EQ(legacy(arr.view().as_document()), R"({ "0" : 3 })");
}

// A builder keeps its root in itself: small documents stay in the root's own bytes, larger
// ones spill to the heap; moving, assigning and extracting must carry both alike.
TEST(bson_builder, moves_and_extracts_keep_small_and_spilled_contents) {
    for (const int members : {1, 3, 40, 400}) {
        const auto fill = [members](auto& builder) {
            for (int i = 0; i < members; ++i) builder.append(kvp("k" + std::to_string(i), i));
        };
        document doc;
        fill(doc);
        const std::string expected = legacy(doc.view());
        document moved(std::move(doc));
        document assigned;
        assigned.append(kvp("old", 0));
        assigned = std::move(moved);
        EXPECT_EQ(legacy(assigned.view()), expected) << members;
        EXPECT_TRUE(doc.view().empty() && moved.view().empty()) << members;
        fill(moved);  // a moved-from builder stays usable
        EXPECT_EQ(legacy(moved.view()), expected) << members;
        EXPECT_EQ(legacy(assigned.extract().view()), expected) << members;
        EXPECT_TRUE(assigned.view().empty()) << members;

        array arr;
        for (int i = 0; i < members; ++i) arr.append(i);
        array other;
        other = std::move(arr);
        other.append(-1);
        arr.append(7);
        const auto value = other.extract();
        EXPECT_EQ(value.view()[static_cast<std::uint32_t>(members)].get_int32().value, -1) << members;
        EXPECT_EQ(legacy(arr.view().as_document()), R"({ "0" : 7 })") << members;
        other.append(8);  // an extracted builder counts from zero again
        EXPECT_EQ(legacy(other.view().as_document()), R"({ "0" : 8 })") << members;
    }
}

TEST(bson_builder, reserved_arrays_hold_the_same_elements) {
    for (const int members : {0, 1, 40, 400}) {
        for (const std::uint32_t bytes : {0u, 5u, 64u, 2048u}) {
            array plain, reserved;
            reserved.reserve(bytes);
            for (int i = 0; i < members; ++i) {
                plain.append(i);
                reserved.append(i);
                if (i == 0) reserved.reserve(4096);  // holds an element: changes nothing
            }
            const std::string expected = legacy(plain.view().as_document());
            EXPECT_EQ(legacy(reserved.view().as_document()), expected) << members << " " << bytes;
            array moved(std::move(reserved));
            moved.append(-1);
            plain.append(-1);
            EXPECT_EQ(legacy(moved.extract().view().as_document()), legacy(plain.view().as_document()))
                << members << " " << bytes;
        }
    }
}

TEST(bson_builder, reserved_documents_hold_the_same_members) {
    // members written as sub-documents, as the join stage writes them
    const auto fill = [](document& doc, int i) {
        doc.append(kvp("m" + std::to_string(i), [i](sub_document inner) { inner.append(kvp("v", i)); }));
    };
    for (const int members : {0, 1, 40, 400}) {
        for (const std::uint32_t bytes : {0u, 5u, 64u, 1024u}) {
            document plain, reserved;
            reserved.reserve(bytes);
            for (int i = 0; i < members; ++i) {
                fill(plain, i);
                fill(reserved, i);
                if (i == 0) reserved.reserve(4096);  // holds a member: changes nothing
            }
            EXPECT_EQ(legacy(reserved.view()), legacy(plain.view())) << members << " " << bytes;
            document moved(std::move(reserved));
            fill(moved, -1);
            fill(plain, -1);
            EXPECT_EQ(legacy(moved.extract().view()), legacy(plain.view())) << members << " " << bytes;
        }
    }
}

TEST(bson_builder, refuses_a_key_with_nul_and_stays_usable_after_a_throwing_callback) {
    document doc;
    EXPECT_THROW(doc.append(kvp(std::string("a\0b", 3), 1)), bsoncxx::exception);
    EXPECT_THROW(doc.append(kvp("r", types::b_regex(std::string_view("a\0", 2)))), bsoncxx::exception);
    EXPECT_THROW(doc.append(kvp("d",
                                [](sub_document d) {
                                    d.append(kvp("x", 1));
                                    throw std::runtime_error("stop");
                                })),
                 std::runtime_error);
    doc.append(kvp("after", 2));
    EXPECT_EQ(legacy(doc.view()), R"({ "d" : { "x" : 1 }, "after" : 2 })");
}

TEST(bson_view, iterates_finds_and_reports_missing_members) {
    const auto doc = make_document(kvp("a", 1), kvp("b", "two"), kvp("a", 3));
    const auto view = doc.view();
    std::vector<std::string> keys;
    for (auto it = view.begin(); it != view.end(); ++it) {
        keys.emplace_back(it->key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(view["a"].get_int32().value, 1);  // the first of two equal keys
    EXPECT_EQ(view.find("b")->get_utf8().value, "two");
    EXPECT_TRUE(view.find("c") == view.end());
    EXPECT_FALSE(view["c"]);
    EXPECT_THROW(view["c"].key(), bsoncxx::exception);
    EXPECT_TRUE(bsoncxx::document::view().empty());
    EXPECT_TRUE(bsoncxx::document::view().begin() == bsoncxx::document::view().end());
}

TEST(bson_view, refuses_bytes_that_are_no_document) {
    const std::uint8_t short_header[] = {4, 0, 0, 0};
    const std::uint8_t wrong_length[] = {9, 0, 0, 0, 0};
    const std::uint8_t no_trailing_nul[] = {5, 0, 0, 0, 1};
    EXPECT_THROW(bsoncxx::document::view(short_header, sizeof short_header), bsoncxx::exception);
    EXPECT_THROW(bsoncxx::document::view(wrong_length, sizeof wrong_length), bsoncxx::exception);
    EXPECT_THROW(bsoncxx::document::view(no_trailing_nul, sizeof no_trailing_nul), bsoncxx::exception);
    EXPECT_THROW(bsoncxx::document::view(nullptr, 5), bsoncxx::exception);
}

TEST(bson_element, reads_every_type_and_refuses_the_wrong_one) {
    const auto id = bsoncxx::oid("00112233445566778899aabb");
    const auto doc = make_document(
        kvp("dbl", 1.5), kvp("str", "s"), kvp("doc", make_document(kvp("x", 1))), kvp("arr", make_array(7)),
        kvp("bin", types::b_binary{bsoncxx::binary_sub_type::k_uuid, 2, reinterpret_cast<const std::uint8_t*>("ab")}),
        kvp("und", types::b_undefined{}), kvp("oid", id), kvp("b", false),
        kvp("date", types::b_date(std::chrono::milliseconds(-1))), kvp("null", types::b_null{}),
        kvp("re", types::b_regex("^x", "im")), kvp("ptr", types::b_dbpointer{"c", id}),
        kvp("code", types::b_code("f()")), kvp("sym", types::b_symbol("s")),
        kvp("cws", types::b_codewscope{"g()", make_document(kvp("y", 2)).view()}), kvp("i32", 5),
        kvp("ts", types::b_timestamp{3, 4}), kvp("i64", 6L), kvp("dec", bsoncxx::decimal128("1.10")),
        kvp("max", types::b_maxkey{}), kvp("min", types::b_minkey{}));
    const auto v = doc.view();
    EXPECT_EQ(v["dbl"].get_double().value, 1.5);
    EXPECT_EQ(v["str"].get_utf8().value, "s");
    EXPECT_EQ(v["doc"].get_document().value["x"].get_int32().value, 1);
    EXPECT_EQ(v["doc"]["x"].get_int32().value, 1);
    EXPECT_EQ(v["arr"].get_array().value[0].get_int32().value, 7);
    EXPECT_EQ(v["arr"][0u].get_int32().value, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v["bin"].get_binary().bytes), v["bin"].get_binary().size),
              "ab");
    EXPECT_EQ(v["bin"].get_binary().sub_type, bsoncxx::binary_sub_type::k_uuid);
    EXPECT_EQ(v["und"].type(), type::k_undefined);
    EXPECT_EQ(v["oid"].get_oid().value.to_string(), "00112233445566778899aabb");
    EXPECT_FALSE(v["b"].get_bool().value);
    EXPECT_EQ(v["date"].get_date().to_int64(), -1);
    EXPECT_EQ(v["null"].type(), type::k_null);
    EXPECT_EQ(v["re"].get_regex().regex, "^x");
    EXPECT_EQ(v["re"].get_regex().options, "im");
    EXPECT_EQ(v["ptr"].get_dbpointer().collection, "c");
    EXPECT_EQ(v["ptr"].get_dbpointer().value, id);
    EXPECT_EQ(v["code"].get_code().code, "f()");
    EXPECT_EQ(v["sym"].get_symbol().symbol, "s");
    EXPECT_EQ(v["cws"].get_codewscope().code, "g()");
    EXPECT_EQ(v["cws"].get_codewscope().scope["y"].get_int32().value, 2);
    EXPECT_EQ(v["i32"].get_int32().value, 5);
    EXPECT_EQ(v["ts"].get_timestamp().increment, 3u);
    EXPECT_EQ(v["ts"].get_timestamp().timestamp, 4u);
    EXPECT_EQ(v["i64"].get_int64().value, 6);
    EXPECT_EQ(v["dec"].get_decimal128().value.to_string(), "1.10");
    EXPECT_EQ(v["max"].type(), type::k_maxkey);
    EXPECT_EQ(v["min"].type(), type::k_minkey);

    try {
        v["i32"].get_int64();
        FAIL() << "an int32 read as int64";
    } catch (const bsoncxx::exception& e) {
        EXPECT_STREQ(e.what(), "element \"i32\" is of type int32, not int64");
    }
    EXPECT_THROW(v["str"].get_document(), bsoncxx::exception);
    EXPECT_FALSE(v["str"]["x"]);
}

TEST(bson_value, owns_a_copy_that_outlives_its_source) {
    std::optional<types::value> kept;
    {
        std::string text = "temporary";
        kept.emplace(types::b_utf8(text));
        text.assign("overwritten");
    }
    types::value copy = *kept;
    kept.reset();
    EXPECT_EQ(copy.type(), type::k_utf8);
    EXPECT_EQ(copy.get_utf8().value, "temporary");

    std::optional<types::value> from_element;
    {
        const auto doc = make_document(kvp("d", make_document(kvp("x", "y"))));
        from_element.emplace(doc.view()["d"].get_value());
    }
    EXPECT_EQ(from_element->get_document().value["x"].get_utf8().value, "y");
    types::value moved = std::move(*from_element);
    EXPECT_EQ(from_element->type(), type::k_null);
    EXPECT_EQ(moved.type(), type::k_document);
    EXPECT_THROW(moved.get_utf8(), bsoncxx::exception);

    const types::value nul(types::b_utf8(std::string_view("a\0b", 3)));
    EXPECT_EQ(nul.get_utf8().value, std::string_view("a\0b", 3));
}

TEST(bson_types, names_of_types_and_binary_subtypes) {
    EXPECT_EQ(bsoncxx::to_string(type::k_decimal128), "decimal128");
    EXPECT_EQ(bsoncxx::to_string(bsoncxx::binary_sub_type::k_binary_deprecated), "binary_deprecated");
    EXPECT_EQ(bsoncxx::to_string(bsoncxx::binary_sub_type::k_user), "user");
    EXPECT_EQ(bsoncxx::to_string(static_cast<bsoncxx::binary_sub_type>(9)), "?");
}

TEST(bson_types, oid_and_decimal128_texts) {
    EXPECT_EQ(bsoncxx::oid("FFEEDDCCBBAA998877665544").to_string(), "ffeeddccbbaa998877665544");
    EXPECT_NE(bsoncxx::oid().to_string(), bsoncxx::oid().to_string());
    EXPECT_THROW(bsoncxx::oid("xyz"), bsoncxx::exception);
    EXPECT_THROW(bsoncxx::oid("ffeeddccbbaa99887766554g"), bsoncxx::exception);
    EXPECT_EQ(bsoncxx::decimal128("-0.000").to_string(), "-0.000");
    EXPECT_EQ(bsoncxx::decimal128("1E+3").to_string(), "1E+3");
    EXPECT_EQ(bsoncxx::decimal128("NaN").to_string(), "NaN");
    EXPECT_THROW(bsoncxx::decimal128("one"), bsoncxx::exception);
}

TEST(mongocxx_pipeline, appends_stage_documents_in_order) {
    mongocxx::pipeline p;
    p.append_stage(make_document(kvp("$optimizer", 0)))
        .match(make_document(kvp("a", 1)))
        .unwind("$tags")
        .group(make_document(kvp("_id", "$a")))
        .sort(make_document(kvp("b", -1)))
        .skip(5)
        .limit(10)
        .project(make_document(kvp("_0001", "$b")));
    EXPECT_EQ(legacy(p.view_array().as_document()),
              R"({ "0" : { "$optimizer" : 0 }, "1" : { "$match" : { "a" : 1 } }, "2" : { "$unwind" : "$tags" }, )"
              R"("3" : { "$group" : { "_id" : "$a" } }, "4" : { "$sort" : { "b" : -1 } }, )"
              R"("5" : { "$skip" : 5 }, "6" : { "$limit" : 10 }, "7" : { "$project" : { "_0001" : "$b" } } })");
    EXPECT_EQ(p.view_array()[6].get_document().value["$limit"].type(), type::k_int32);
    EXPECT_TRUE(mongocxx::pipeline().view_array().empty());
}

TEST(mongocxx_uri, reads_its_parts_and_refuses_bad_strings_without_echoing_them) {
    const mongocxx::uri uri("mongodb://user:secret@db.example:27117,other:1/sales?authSource=admin");
    EXPECT_EQ(uri.database(), "sales");
    EXPECT_EQ(uri.username(), "user");
    ASSERT_EQ(uri.hosts().size(), 2u);
    EXPECT_EQ(uri.hosts()[0].name, "db.example");
    EXPECT_EQ(uri.hosts()[0].port, 27117);
    EXPECT_EQ(mongocxx::uri("mongodb://localhost:27117").database(), "");
    EXPECT_EQ(mongocxx::uri().hosts()[0].port, 27017);

    const std::vector<std::string> bads = {"http://user:secret@host", "mongodb://user:secret@",
                                           "mongodb://user:secret@h:99999", std::string("mongodb://h\0x", 13)};
    for (const auto& bad : bads) {
        try {
            mongocxx::uri u(bad);
            FAIL() << "accepted " << bad;
        } catch (const mongocxx::exception& e) {
            EXPECT_EQ(e.code(), mongocxx::error_code::k_invalid_uri);
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("invalid connection string: ", 0), 0u) << e.what();
        }
    }
}

TEST(mongocxx_client, is_created_without_connecting_and_names_its_databases) {
    mongocxx::instance::current();
    EXPECT_THROW(mongocxx::instance second, mongocxx::exception);
    // Nothing listens on port 1: creating the client and a handle must not try.
    const mongocxx::client client(mongocxx::uri("mongodb://127.0.0.1:1/?serverSelectionTimeoutMS=1"));
    EXPECT_EQ(client.database("sales").name(), "sales");
    EXPECT_EQ(client["test"].name(), "test");
    EXPECT_EQ(client.uri().hosts()[0].port, 1);
}

}  // namespace
