/*
 * Checks how BSON types become column descriptions and how BSON values become the text of cells.
 * The description and date tests call their functions directly; the cell tests send a one-document
 * cursor through a complete response and take the cells out of the finished packets, so NULL and
 * empty text are told apart as they are on the wire. A cell's text depends on both the value's
 * type and the column's type, which is why many cases pair two different types. Results made of
 * internal documents are compared with columns derived from the first document.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bsoncxx/builder.h"
#include "exception.h"
#include "fake_cursor.h"
#include "mysql/protocol/field_type.h"
#include "response/column_definition.h"
#include "response/value_text.h"
#include "response_fixture.h"

namespace tarnelsql::response {
namespace {

using bsoncxx::type;
using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_array;
using bsoncxx::builder::basic::make_document;
using mysql::protocol::field_type;
namespace types = bsoncxx::types;
using tarnelsql::testing::cells_of;
using tarnelsql::testing::column_spec;
using tarnelsql::testing::fake_cursor;
using tarnelsql::testing::listed_columns;
using tarnelsql::testing::packets_of;
using tarnelsql::testing::request;

// One BSON type with the column description expected for it. The length needs 32 bits, as 16777216
// does not fit in 16.
struct description_case {
    type btype;
    field_type mysql_type;
    uint32_t length;
    uint16_t charset;
    uint16_t flags;
    uint8_t decimals;
};

// Charset 33 is utf8 and 63 is binary; in packets they appear as 2100 and 3f00. Undefined,
// dbpointer, symbol and the code 0, which names no BSON type, give a column of type null instead
// of an error.
TEST(result_columns, described_from_each_bson_type) {
    const std::vector<description_case> cases = {
        {type::k_double, field_type::double_num, 22, 63, 0, 31},
        {type::k_utf8, field_type::var_string, 65535, 33, 0, 0},
        {type::k_binary, field_type::medium_blob, 16777216, 33, 0, 0},
        {type::k_regex, field_type::medium_blob, 16777216, 33, 0, 0},
        {type::k_code, field_type::medium_blob, 16777216, 33, 0, 0},
        {type::k_codewscope, field_type::medium_blob, 16777216, 33, 0, 0},
        {type::k_oid, field_type::var_string, 24, 8, 0, 0},
        {type::k_bool, field_type::tiny, 1, 63, 0, 0},
        {type::k_date, field_type::timestamp, 20, 63, 0x0400, 0},
        {type::k_null, field_type::null, 0, 63, 0, 0},
        {type::k_int32, field_type::long_int, 11, 63, 0, 0},
        {type::k_int64, field_type::longlong, 22, 63, 0, 0},
        {type::k_decimal128, field_type::newdecimal, 43, 63, 0, 31},
        {type::k_timestamp, field_type::var_string, 65535, 33, 0, 0},
        {type::k_minkey, field_type::var_string, 65535, 33, 0, 0},
        {type::k_maxkey, field_type::var_string, 65535, 33, 0, 0},
        {type::k_undefined, field_type::null, 0, 63, 0, 0},
        {type::k_dbpointer, field_type::null, 0, 63, 0, 0},
        {type::k_symbol, field_type::null, 0, 63, 0, 0},
        {static_cast<type>(0), field_type::null, 0, 63, 0, 0},
    };
    for (const auto& c : cases) {
        // Four of the five arguments are texts, so swapping two would still compile; the distinct
        // values make such a swap fail the checks below.
        const auto col = describe_column("shown", "_0000", c.btype, "tbl", "db1");
        const std::string name = bsoncxx::to_string(c.btype);
        EXPECT_EQ(col.type, static_cast<uint8_t>(c.mysql_type)) << name;
        EXPECT_EQ(col.length, c.length) << name;
        EXPECT_EQ(col.charset, c.charset) << name;
        EXPECT_EQ(col.flags, c.flags) << name;
        EXPECT_EQ(col.decimals, c.decimals) << name;
        EXPECT_EQ(col.btype, c.btype) << name;
        EXPECT_EQ(col.name, "shown");
        EXPECT_EQ(col.projected_name, "_0000");
        EXPECT_EQ(col.table_name, "tbl");
        EXPECT_EQ(col.db, "db1");
    }
}

TEST(result_columns, documents_and_arrays_have_no_column_type) {
    for (type t : {type::k_document, type::k_array}) {
        try {
            describe_column("c", "c", t, "t", "d");
            ADD_FAILURE() << bsoncxx::to_string(t);
        } catch (const column_type_not_supported& e) {
            EXPECT_EQ(e.what(), "Column type " + bsoncxx::to_string(t) + " not supported");
        }
    }
}

// The column's type and the type of the value in `row` are set separately, so a case can put a
// value into a column of another type.
struct cell_case {
    const char* label;
    type column;
    bsoncxx::document::value row;
    std::optional<std::string> text;  // nothing: NULL
};

// The key "v" must match the projected name of the column in text_of_every_bson_type; a value
// under another key would be read as NULL.
template <typename V>
bsoncxx::document::value row_of(V&& v) {
    return make_document(kvp("v", std::forward<V>(v)));
}

// 24 digits make the 12 bytes of an object id; the same text serves as input and as expected cell.
const std::string oid_hex = "5f1e2d3c4b5a697887960a1b";
// Base64 of these three bytes is YWJj, the text expected in the binary case.
const uint8_t binary_bytes[] = {'a', 'b', 'c'};

// Dates are rounded down to whole seconds and the rest is added as milliseconds: -1500 is second
// -2 plus 500, so 23:59:58.500, and -999 is second -1 plus 1, so 23:59:59.001. A rest of 0 leaves
// the fraction out. The list is built anew on each call, so the caller may move the rows out of
// it.
std::vector<cell_case> cell_cases() {
    // A local is enough, since make_document copies what the view shows into the row.
    const auto scope = make_document(kvp("x", 1));
    const bsoncxx::oid id(oid_hex);
    // Size alone does not choose the form of a double: 1e15 gets an exponent, but
    // 1234567890123456.8 stays fixed. An empty utf8 value is an empty text, while empty code is
    // NULL. Pairs of differing types follow no symmetric rule: an int64 goes whole into an int32
    // or bool column, but an int32 in a bool column gives NULL. Look up the exact pair before
    // changing a conversion.
    return {
        // Doubles: the fewest digits that read back, in %g notation.
        {"double 0.1", type::k_double, row_of(0.1), "0.1"},
        {"double 3", type::k_double, row_of(3.0), "3"},
        // MySQL's text of a double: fixed from 15 places before the point to 15 after it,
        // exponent form beyond, without a plus sign or padded exponent.
        {"double 1e-5", type::k_double, row_of(1e-5), "0.00001"},
        {"double 1.5e-15", type::k_double, row_of(1.5e-15), "0.0000000000000015"},
        {"double 1.5e-16", type::k_double, row_of(1.5e-16), "1.5e-16"},
        {"double 1e20", type::k_double, row_of(1e20), "1e20"},
        {"double -4.294967301e19", type::k_double, row_of(-4.294967301e19), "-4.294967301e19"},
        {"double 123456789012345", type::k_double, row_of(123456789012345.0), "123456789012345"},
        {"double 1e15", type::k_double, row_of(1e15), "1e15"},
        {"double 1234567890123456.8", type::k_double, row_of(1234567890123456.8), "1234567890123456.8"},
        {"double 2/3", type::k_double, row_of(2.0 / 3), "0.6666666666666666"},
        {"double 123456789.125", type::k_double, row_of(123456789.125), "123456789.125"},
        {"double -0", type::k_double, row_of(-0.0), "0"},
        {"utf8", type::k_utf8, row_of("héllo"), "héllo"},
        {"empty utf8 is no NULL", type::k_utf8, row_of(""), ""},
        {"array", type::k_utf8, row_of(make_array(1, 2)), "[1, 2]"},
        {"empty array", type::k_utf8, row_of(make_array()), "[]"},
        {"mixed array", type::k_utf8, row_of(make_array("a", 1.5, true)), "[\"a\", 1.5, true]"},
        {"document", type::k_utf8, row_of(make_document(kvp("a", 1))), std::nullopt},
        {"binary", type::k_utf8, row_of(types::b_binary{bsoncxx::binary_sub_type::k_binary, 3, binary_bytes}),
         "{\n    \"$type\" : binary,\n    \"$binary\" : YWJj\n}"},
        {"undefined", type::k_utf8, row_of(types::b_undefined{}), std::nullopt},
        {"oid", type::k_oid, row_of(id), oid_hex},
        {"oid in a text column", type::k_utf8, row_of(id), oid_hex},
        {"true", type::k_bool, row_of(true), "1"},
        {"false", type::k_bool, row_of(false), "0"},
        {"date 0", type::k_date, row_of(types::b_date(std::chrono::milliseconds(0))), "1970-01-01 00:00:00"},
        {"date -1500", type::k_date, row_of(types::b_date(std::chrono::milliseconds(-1500))),
         "1969-12-31 23:59:58.500"},
        {"date -999", type::k_date, row_of(types::b_date(std::chrono::milliseconds(-999))), "1969-12-31 23:59:59.001"},
        {"date 2023", type::k_date, row_of(types::b_date(std::chrono::milliseconds(1700000000123))),
         "2023-11-14 22:13:20.123"},
        {"date in a text column", type::k_utf8, row_of(types::b_date(std::chrono::milliseconds(951782400000))),
         "2000-02-29 00:00:00"},
        {"null", type::k_null, row_of(types::b_null{}), std::nullopt},
        {"null in a text column", type::k_utf8, row_of(types::b_null{}), std::nullopt},
        {"regex", type::k_regex, row_of(types::b_regex("^a", "i")),
         "{\n    \"$regex\" : \"^a\",\n    \"$options\" : \"i\"\n}"},
        {"dbpointer", type::k_utf8, row_of(types::b_dbpointer{"c", id}), std::nullopt},
        {"code", type::k_code, row_of(types::b_code("x = 1")), "x = 1"},
        {"empty code is NULL", type::k_code, row_of(types::b_code("")), std::nullopt},
        {"symbol", type::k_utf8, row_of(types::b_symbol("s")), std::nullopt},
        {"code with scope", type::k_codewscope, row_of(types::b_codewscope{"f()", scope.view()}), "f()"},
        {"int32", type::k_int32, row_of(-7), "-7"},
        {"timestamp", type::k_timestamp, row_of(types::b_timestamp{7, 1600000000}),
         "{\n    \"$timestamp\" : {\n        \"$t\" : 1600000000,\n        \"$i\" : 7\n    }\n}"},
        {"int64", type::k_int64, row_of(std::numeric_limits<long long>::max()), "9223372036854775807"},
        {"decimal128", type::k_decimal128, row_of(bsoncxx::decimal128("123.450")), "123.450"},
        {"decimal128 exponent", type::k_decimal128, row_of(bsoncxx::decimal128("-1.5E+300")), "-1.5E+300"},
        {"max key", type::k_maxkey, row_of(types::b_maxkey{}), "{\n    \"$maxKey\" : 1\n}"},
        {"min key", type::k_minkey, row_of(types::b_minkey{}), "{\n    \"$minKey\" : 1\n}"},
        // Which values a column takes.
        {"int64 whole in an int32 column", type::k_int32, row_of(1099511627776LL), "1099511627776"},
        {"int64 whole in a bool column", type::k_bool, row_of(-5LL), "-5"},
        {"decimal128 in a text column", type::k_utf8, row_of(bsoncxx::decimal128("0.1")), "0.1"},
        {"int32 in an int64 column", type::k_int64, row_of(5), "5"},
        {"bool in an int32 column", type::k_int32, row_of(true), "1"},
        {"double in an int32 column", type::k_int32, row_of(1.5), std::nullopt},
        {"double in an int64 column", type::k_int64, row_of(1.5), std::nullopt},
        {"int32 in a bool column", type::k_bool, row_of(1), std::nullopt},
        {"date in a double column", type::k_double, row_of(types::b_date(std::chrono::milliseconds(0))),
         "1970-01-01 00:00:00"},
        {"oid in a double column", type::k_double, row_of(id), std::nullopt},
        {"int32 in a decimal128 column", type::k_decimal128, row_of(5), std::nullopt},
        {"anything in a null column", type::k_null, row_of(5), std::nullopt},
        {"text in an int32 column", type::k_int32, row_of("5"), std::nullopt},
    };
}

class result_rows : public tarnelsql::testing::response_test {
protected:
    // The cells of the single row that a one-document result sends.
    std::vector<std::optional<std::string>> row_cells(std::vector<column_spec> columns, bsoncxx::document::value doc) {
        documents_t docs;
        docs.push_back(std::move(doc));
        listed_columns r(s, std::make_unique<fake_cursor>(std::move(docs)), std::move(columns));
        r.reply_to(request(0));
        r.build_response();
        EXPECT_TRUE(r.done());
        const auto packets = packets_of(r.get_buffer()->bytes());
        // The row is the last packet but one, since one packet closes the result after it. The
        // guard matters because sizes are unsigned: with fewer than two packets the subtraction
        // would wrap round. The empty list then shows up as a wrong cell count in the caller.
        if (packets.size() < 2) return {};
        return cells_of(packets[packets.size() - 2].payload);
    }
};

TEST_F(result_rows, text_of_every_bson_type) {
    // Not const, because each row is moved into the cursor and must not be used afterwards.
    for (auto& c : cell_cases()) {
        const auto cells = row_cells({{"v", "v", c.column}}, std::move(c.row));
        // Ends the whole test on a wrong count, as cells[0] could otherwise read outside the list.
        ASSERT_EQ(cells.size(), 1u) << c.label;
        EXPECT_EQ(cells[0], c.text) << c.label;
    }
}

// The second name of a column is the one looked up in the document; the first plays no part in
// finding the value. "_0001" is absent and gives NULL, "a.b" is followed into the subdocument, and
// "x||y" is an ordinary key.
TEST_F(result_rows, values_are_read_under_projected_names) {
    const auto doc = make_document(
        kvp("_0000", 1), kvp("a", [](bsoncxx::builder::basic::sub_document d) { d.append(kvp("b", "deep")); }),
        kvp("x||y", 2.5));
    const auto cells = row_cells({{"first", "_0000", type::k_int32},
                                  {"second", "_0001", type::k_int32},
                                  {"nested", "a.b", type::k_utf8},
                                  {"joined", "x||y", type::k_double}},
                                 doc);
    const std::vector<std::optional<std::string>> expected = {"1", std::nullopt, "deep", "2.5"};
    EXPECT_EQ(cells, expected);
}

// Years have at least four digits after any minus sign, so -1 is written -0001. One millisecond
// after the end of 9999 the year grows to five digits. Year 0 exists and is a leap year: its start
// lies 31622400000 milliseconds, or 366 days, before that of year 1.
TEST(date_text, years_outside_four_digits) {
    EXPECT_EQ(date_text(253402300799999), "9999-12-31 23:59:59.999");
    EXPECT_EQ(date_text(253402300800000), "10000-01-01 00:00:00");
    EXPECT_EQ(date_text(-62135596800000), "0001-01-01 00:00:00");
    EXPECT_EQ(date_text(-62167219200000), "0000-01-01 00:00:00");
    EXPECT_EQ(date_text(-62167219201000), "-0001-12-31 23:59:59");
    // At both ends of the 64-bit range only the year and the dash after it are compared; an
    // overflow on the way would show up as a wrong year.
    EXPECT_EQ(date_text(std::numeric_limits<int64_t>::max()).substr(0, 10), "292278994-");
    EXPECT_EQ(date_text(std::numeric_limits<int64_t>::min()).substr(0, 11), "-292275055-");
}

// The order of the documents matters: the first makes Value an int32 column, so the 2.5 of the
// second becomes NULL. Had the second come first, the column would be a double.
TEST_F(result_rows, internal_documents_take_columns_from_the_first_document) {
    documents_t docs;
    docs.push_back(make_document(kvp("Variable_name", "version"), kvp("Value", 1)));
    docs.push_back(make_document(kvp("Variable_name", "wider"), kvp("Value", 2.5)));
    docs.push_back(make_document(kvp("Value", 3)));
    internal_documents r(s, std::move(docs));
    r.reply_to(request(0));
    r.build_response();
    EXPECT_TRUE(r.done());
    // The packets are numbered 1 to 8: count, two definitions, EOF, three rows, EOF. The first row
    // holds 10 bytes, 0a: length 7 and "version", then length 1 and "1".
    EXPECT_EQ(tarnelsql::testing::hex(r.get_buffer()->bytes()),
              // column count 2
              "0100000102"
              // Variable_name: VAR_STRING, utf8, 65535, table "dual", database "test"
              "3c000002036465660474657374046475616c046475616c0d5661726961626c655f6e616d650d5661726961626c655f6e616d65"
              "0c2100ffff0000fd0000000000"
              // Value: LONG, binary, 11
              "2c000003036465660474657374046475616c046475616c0556616c75650556616c75650c3f000b000000030000000000"
              "05000004fe00000200"
              "0a0000050776657273696f6e0131"
              // 2.5 does not fit the 32-bit column
              "07000006057769646572fb"
              // a missing key is NULL
              "03000007fb0133"
              "05000008fe00000200");
}

TEST_F(result_rows, internal_documents_refuse_a_subdocument_column) {
    documents_t docs;
    docs.push_back(make_document(kvp("a", make_document(kvp("b", 1)))));
    internal_documents r(s, std::move(docs));
    // The same exception that describe_column raises for this type; no request is attached, as the
    // result fails before it needs one.
    EXPECT_THROW(r.build_response(), column_type_not_supported);
}

}  // namespace
}  // namespace tarnelsql::response
