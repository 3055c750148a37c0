/*
 * Pins the exact text that to_json writes for BSON documents, single elements and bare values,
 * down to indentation and the blank after a comma. Fixed examples build a document with the basic
 * builder and compare the whole output. Three parameterized suites run one test body over a table:
 * member texts by BSON type, string escapes and number formats. The last tests look at properties
 * instead of fixed text: doubles must parse back to the same value, and deeply nested documents
 * must not produce text that grows with the square of their depth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bsoncxx/builder.h"
#include "json.h"

namespace {

using bsoncxx::builder::basic::document;
using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;
namespace types = bsoncxx::types;
using tarnelsql::to_json;

TEST(json, worked_example_of_scalars_arrays_and_dates) {
    // The lambdas fill a nested array or document in place, so the members come out in the order
    // given here. The date is 86400000 ms, one day after the epoch, and is written as that plain
    // number.
    const auto doc =
        make_document(kvp("s", "x"), kvp("num", 1), kvp("d", 2.5), kvp("b", true), kvp("z", types::b_null{}),
                      kvp("arr", [](sub_array a) { a.append(1, "two"); }),
                      kvp("t", types::b_date(std::chrono::milliseconds(86400000))), kvp("e", [](sub_document) {}));
    // Members and array items are separated by a comma, a blank and a line end, and the last one
    // has no comma. The blank before the line end is part of the format. An empty document still
    // puts its closing brace on a line of its own, at the indentation of its key.
    EXPECT_EQ(to_json(doc.view()),
              "{\n"
              "    \"s\" : \"x\", \n"
              "    \"num\" : 1, \n"
              "    \"d\" : 2.5, \n"
              "    \"b\" : true, \n"
              "    \"z\" : null, \n"
              "    \"arr\" : [\n"
              "        1, \n"
              "        \"two\"\n"
              "    ], \n"
              "    \"t\" : {\n"
              "        \"$date\" : 86400000\n"
              "    }, \n"
              "    \"e\" : {\n"
              "    }\n"
              "}");
}

TEST(json, worked_example_of_timestamp_and_binary) {
    const std::string abc = "abc";
    // b_timestamp takes the increment first and the seconds second, so 7 must appear under "$i"
    // and 1600000000 under "$t". The binary value points into abc, which has to stay alive until
    // make_document has copied the bytes.
    const auto doc = make_document(kvp("ts", types::b_timestamp{7, 1600000000}),
                                   kvp("bin", types::b_binary{bsoncxx::binary_sub_type::k_binary, 3,
                                                              reinterpret_cast<const std::uint8_t*>(abc.data())}));
    // Inside a type wrapper such as "$timestamp" the comma is followed directly by the line end,
    // without the blank used between members. The binary type name and the base64 text stand
    // without quotes: the bytes 0x61 0x62 0x63 give YWJj.
    EXPECT_EQ(to_json(doc.view()),
              "{\n"
              "    \"ts\" : {\n"
              "        \"$timestamp\" : {\n"
              "            \"$t\" : 1600000000,\n"
              "            \"$i\" : 7\n"
              "        }\n"
              "    }, \n"
              "    \"bin\" : {\n"
              "        \"$type\" : binary,\n"
              "        \"$binary\" : YWJj\n"
              "    }\n"
              "}");
    // The same member passed as an element starts in the first column, so each of its lines loses
    // the four columns it had inside the document.
    EXPECT_EQ(to_json(doc.view()["ts"]),
              "\"ts\" : {\n"
              "    \"$timestamp\" : {\n"
              "        \"$t\" : 1600000000,\n"
              "        \"$i\" : 7\n"
              "    }\n"
              "}");
}

TEST(json, empty_containers) {
    EXPECT_EQ(to_json(make_document().view()), "{\n}");
    // Covers an empty array beside an empty document one level deeper. Each closing bracket must
    // line up with its own key and not with the outermost level.
    const auto doc = make_document(kvp("a", [](sub_array) {}),
                                   kvp("d", [](sub_document d) { d.append(kvp("e", [](sub_document) {})); }));
    EXPECT_EQ(to_json(doc.view()),
              "{\n"
              "    \"a\" : [\n"
              "    ], \n"
              "    \"d\" : {\n"
              "        \"e\" : {\n"
              "        }\n"
              "    }\n"
              "}");
}

TEST(json, arrays_of_documents_and_arrays) {
    // Array items are written without a key, although BSON stores them under "0", "1" and so on. A
    // document or array inside an array therefore opens on an indented line with just its bracket.
    const auto doc = make_document(kvp("a", [](sub_array a) {
        a.append([](sub_document d) { d.append(kvp("x", 1)); }, [](sub_array inner) { inner.append(true); });
    }));
    EXPECT_EQ(to_json(doc.view()),
              "{\n"
              "    \"a\" : [\n"
              "        {\n"
              "            \"x\" : 1\n"
              "        }, \n"
              "        [\n"
              "            true\n"
              "        ]\n"
              "    ]\n"
              "}");
}

// The value text of each BSON type, written as the only member "v" of a document whose
// text is then `{\n    "v" : <text>\n}`.
struct type_case {
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    std::string name;
    types::value value;
    // The lines after the first carry the indentation of a value one level deep: eight blanks for
    // a wrapper's members and four for its closing brace.
    std::string text;
};

std::vector<type_case> type_cases() {
    // The length is given because the first byte is zero and would end a plain C string at once.
    // The bytes are static because b_binary keeps just a pointer, and the rows are used after this
    // function has returned.
    static const std::string bytes("\x00\xff\x10", 3);
    const auto id = bsoncxx::oid("5f1e2d3c4b5a697887960a1b");
    const auto raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The three binary sizes cover the base64 padding: 00 FF 10 gives AP8Q, the single byte 00
    // gives AA==, and no bytes leave nothing after the colon. Subtype 0x81 has no name here and is
    // written as a question mark. The integer rows take the smallest 32-bit and 64-bit values,
    // where negating the number to print its digits would overflow.
    return {
        {"double", types::b_double{0.5}, "0.5"},
        {"utf8", types::b_utf8("text"), "\"text\""},
        {"binary_md5", types::b_binary{bsoncxx::binary_sub_type::k_md5, 3, raw},
         "{\n        \"$type\" : md5,\n        \"$binary\" : AP8Q\n    }"},
        {"binary_uuid", types::b_binary{bsoncxx::binary_sub_type::k_uuid, 1, raw},
         "{\n        \"$type\" : uuid,\n        \"$binary\" : AA==\n    }"},
        {"binary_user", types::b_binary{bsoncxx::binary_sub_type::k_user, 0, raw},
         "{\n        \"$type\" : user,\n        \"$binary\" : \n    }"},
        {"binary_unnamed", types::b_binary{static_cast<bsoncxx::binary_sub_type>(0x81), 0, raw},
         "{\n        \"$type\" : ?,\n        \"$binary\" : \n    }"},
        {"undefined", types::b_undefined{}, "{\n        \"$undefined\" : true\n    }"},
        {"oid", types::b_oid{id}, "{\n        \"$oid\" : \"5f1e2d3c4b5a697887960a1b\"\n    }"},
        {"bool", types::b_bool{false}, "false"},
        {"date_before_1970", types::b_date(std::chrono::milliseconds(-86400001)),
         "{\n        \"$date\" : -86400001\n    }"},
        {"null", types::b_null{}, "null"},
        {"regex", types::b_regex("^a.*b$", "i"),
         "{\n        \"$regex\" : \"^a.*b$\",\n        \"$options\" : \"i\"\n    }"},
        {"dbpointer", types::b_dbpointer{"db.coll", id},
         "{\n        \"$ref\" : \"db.coll\",\n        \"$id\" : \"5f1e2d3c4b5a697887960a1b\"\n    }"},
        {"code", types::b_code("function() { return \"x\"; }"), "function() { return \"x\"; }"},
        {"symbol", types::b_symbol("sym"), "sym"},
        {"codewscope", types::b_codewscope{"f()", make_document(kvp("x", 1)).view()}, "f()"},
        {"int32", types::b_int32{-2147483647 - 1}, "-2147483648"},
        {"timestamp", types::b_timestamp{4294967295u, 0},
         "{\n        \"$timestamp\" : {\n            \"$t\" : 0,\n            \"$i\" : 4294967295\n        }\n    }"},
        {"int64", types::b_int64{std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"decimal128", types::b_decimal128{bsoncxx::decimal128("-12.50")}, "-12.50"},
        {"maxkey", types::b_maxkey{}, "{\n        \"$maxKey\" : 1\n    }"},
        {"minkey", types::b_minkey{}, "{\n        \"$minKey\" : 1\n    }"},
    };
}

class json_type : public testing::TestWithParam<type_case> {};

TEST_P(json_type, member_value_text) {
    // Comparing the whole document also catches stray text before or after the value, which a
    // search for c.text would miss.
    const auto& c = GetParam();
    const auto doc = make_document(kvp("v", c.value));
    EXPECT_EQ(to_json(doc.view()), "{\n    \"v\" : " + c.text + "\n}");
}

// The row name replaces gtest's default index, so a failure names the BSON type and rows can be
// inserted without renumbering the others.
INSTANTIATE_TEST_SUITE_P(every_type, json_type, testing::ValuesIn(type_cases()),
                         [](const testing::TestParamInfo<type_case>& param_info) { return param_info.param.name; });

TEST(json, value_entry_point_writes_the_bare_value) {
    // A value has no key and no enclosing document, so a scalar is written with nothing around it.
    EXPECT_EQ(to_json(types::value(types::b_int32{42})), "42");
    EXPECT_EQ(to_json(types::value(types::b_utf8("abc"))), "\"abc\"");
    const auto doc = make_document(kvp("a", 1), kvp("b", [](sub_array a) { a.append(2); }));
    // A document wrapped as a value must take the same form as its view passed directly, so
    // callers may use either entry point.
    EXPECT_EQ(to_json(types::value(types::b_document{doc.view()})), to_json(doc.view()));
    // A wrapper written at the top level closes in the first column.
    EXPECT_EQ(to_json(types::value(types::b_maxkey{})), "{\n    \"$maxKey\" : 1\n}");
}

TEST(json, element_entry_point_writes_key_and_value_without_indentation) {
    const auto doc = make_document(kvp("k", -5L), kvp("d", [](sub_document d) { d.append(kvp("x", "y")); }));
    EXPECT_EQ(to_json(doc.view()["k"]), "\"k\" : -5");
    EXPECT_EQ(to_json(doc.view()["d"]), "\"d\" : {\n    \"x\" : \"y\"\n}");
    // Looking up an absent key yields an invalid element. It is written as empty text and must not
    // throw.
    EXPECT_EQ(to_json(doc.view()["missing"]), "");
}

// One string in raw form and as it must appear in the output; quoted includes the surrounding
// quotation marks.
struct escape_case {
    std::string name;
    std::string text;
    std::string quoted;
};

class json_escape : public testing::TestWithParam<escape_case> {};

TEST_P(json_escape, keys_and_strings) {
    const auto& c = GetParam();
    EXPECT_EQ(to_json(types::value(types::b_utf8(c.text))), c.quoted);
    // A BSON key ends at its first zero byte, so a text holding one can be tested as a value but
    // not as a key. For the other rows, keys must be escaped just as values are.
    if (c.text.find('\0') == std::string::npos) {
        const auto doc = make_document(kvp(c.text, 1));
        EXPECT_EQ(to_json(doc.view()), "{\n    " + c.quoted + " : 1\n}");
    }
}

INSTANTIATE_TEST_SUITE_P(
    json, json_escape,
    testing::Values(escape_case{"plain", "a b", "\"a b\""},
                    escape_case{"quote", "x\", \"$where\": \"1", "\"x\\\", \\\"$where\\\": \\\"1\""},
                    escape_case{"backslash", "a\\b", "\"a\\\\b\""},
                    escape_case{"line_end_and_tab", "a\nb\tc", "\"a\\nb\\tc\""},
                    escape_case{"other_controls", "\r\b\f\x1f", "\"\\u000d\\u0008\\u000c\\u001f\""},
                    escape_case{"nul_keeps_the_rest", std::string("a\0b", 3), "\"a\\u0000b\""},
                    escape_case{"utf8_unchanged", "\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""}),
    [](const testing::TestParamInfo<escape_case>& param_info) { return param_info.param.name; });

TEST(json, regex_and_dbpointer_texts_are_escaped) {
    const auto id = bsoncxx::oid("5f1e2d3c4b5a697887960a1b");
    const auto doc = make_document(kvp("r", types::b_regex("a\"b\\", "i")), kvp("p", types::b_dbpointer{"c\"d", id}));
    EXPECT_EQ(to_json(doc.view()),
              "{\n"
              "    \"r\" : {\n"
              "        \"$regex\" : \"a\\\"b\\\\\",\n"
              "        \"$options\" : \"i\"\n"
              "    }, \n"
              "    \"p\" : {\n"
              "        \"$ref\" : \"c\\\"d\",\n"
              "        \"$id\" : \"5f1e2d3c4b5a697887960a1b\"\n"
              "    }\n"
              "}");
}

TEST(json, code_is_bare_up_to_its_first_nul) {
    EXPECT_EQ(to_json(types::value(types::b_code(std::string_view("ab\0cd", 5)))), "ab");
    EXPECT_EQ(to_json(types::value(types::b_symbol(std::string_view("s\0t", 3)))), "s");
}

struct double_case {
    double value;
    std::string text;
};

class json_double : public testing::TestWithParam<double_case> {};

TEST_P(json_double, shortest_text_that_reads_back) {
    EXPECT_EQ(to_json(types::value(types::b_double{GetParam().value})), GetParam().text);
}

// The texts follow printf's %g with six significant digits, and more digits only where six do not
// read back. So 1e6 gives 1e+06, but 1234567 needs seven digits and is written in full. The
// smallest denormal already reads back from six digits, hence 4.94066e-324. Exponents start below
// 0.0001, which is why 0.00001 becomes 1e-05. The signs of zero, infinity and NaN are kept.
INSTANTIATE_TEST_SUITE_P(
    json, json_double,
    testing::Values(double_case{2.0, "2"}, double_case{1.0, "1"}, double_case{0.5, "0.5"}, double_case{0.1, "0.1"},
                    double_case{2.5, "2.5"}, double_case{100.0, "100"}, double_case{123456.0, "123456"},
                    double_case{100000.0, "100000"}, double_case{0.0001, "0.0001"}, double_case{0.00001, "1e-05"},
                    double_case{1e-7, "1e-07"}, double_case{1e20, "1e+20"}, double_case{1e6, "1e+06"},
                    double_case{-0.0, "-0"}, double_case{1234567.0, "1234567"}, double_case{1234567.89, "1234567.89"},
                    double_case{0.30000000000000004, "0.30000000000000004"},
                    double_case{1.7976931348623157e+308, "1.7976931348623157e+308"},
                    double_case{-1.7976931348623157e+308, "-1.7976931348623157e+308"},
                    double_case{5e-324, "4.94066e-324"}, double_case{std::numeric_limits<double>::infinity(), "inf"},
                    double_case{-std::numeric_limits<double>::infinity(), "-inf"},
                    double_case{std::numeric_limits<double>::quiet_NaN(), "nan"},
                    double_case{-std::numeric_limits<double>::quiet_NaN(), "-nan"}));

TEST(json, doubles_read_back_to_the_same_value) {
    for (const double d : {1234567.89, 0.1 + 0.2, 1.0 / 3.0, 6.02214076e23, 123456.7, 9007199254740993.0}) {
        // The comparison is exact on purpose: a tolerance would hide a lost last digit, such as
        // 0.1 + 0.2 written as 0.3.
        EXPECT_EQ(std::stod(to_json(types::value(types::b_double{d}))), d) << d;
    }
}

}  // namespace

// {"a": {"a": ... {"a": 1}}} nested `depth` levels, built from the inside out.
bsoncxx::document::value nested(int depth) {
    auto doc = make_document(kvp("a", 1));
    // Each round wraps the document so far in one more level, depth - 1 times in all. The builder
    // copies the inner bytes before the assignment releases the old document, so the view stays
    // valid long enough.
    for (int i = 1; i < depth; ++i) doc = make_document(kvp("a", doc.view()));
    return doc;
}

// Indentation stops growing at 32 levels: the text of a deep document stays linear in its size.
TEST(json, deep_documents_print_in_text_linear_in_their_size) {
    // The depths lie below, at and just above the limit of 32, and then far beyond it.
    for (const int depth : {10, 32, 33, 200, 2000}) {
        SCOPED_TRACE(depth);
        const auto doc = nested(depth);
        const std::string text = to_json(doc.view());
        std::size_t widest = 0, lines = 0;
        for (std::size_t begin = 0; begin < text.size(); ++lines) {
            // The last line has no line end, so find returns npos and the text size takes its
            // place. begin then moves past the size and ends the loop.
            const std::size_t end = std::min(text.find('\n', begin), text.size());
            const std::string line = text.substr(begin, end - begin);
            // Counts the leading blanks. A line of nothing but blanks would give npos and make the
            // width check below fail.
            widest = std::max(widest, line.find_first_not_of(' '));
            begin = end + 1;
        }
        // The innermost member is the widest line, at four blanks a level: 40 for depth 10, and
        // 128 for depth 32 and beyond.
        EXPECT_EQ(widest, 4u * std::min(depth, 32));
        // Each level has an opening and a closing line, and the innermost value adds one: depth 2
        // gives five lines.
        EXPECT_EQ(lines, 2u * depth + 1);
        // At the limit a level costs two lines of 128 blanks and a few characters, under 300 in
        // total. With unlimited indentation, depth 2000 would need about 16 million characters
        // against the 600000 allowed here.
        EXPECT_LT(text.size(), 300u * depth);
    }
    // Up to 32 levels the form is unchanged.
    EXPECT_EQ(to_json(nested(2).view()), "{\n    \"a\" : {\n        \"a\" : 1\n    }\n}");
}
