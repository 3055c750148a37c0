/*
 * Loads a mock_schema from JSON and checks what it answers about types, stored names, array
 * prefixes, column maps and table sizes. One JSON text feeds a fixture that parses it for its
 * tests, and tables of paths run through a helper that puts four questions to the schema per path.
 * The row-order test builds small catalogues of its own, and the last test reads the example
 * catalogue from disk. Lookups of a path in an unknown table give defaults, while columns, compare
 * and ensure_collection throw unknown_table.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "exception.h"
#include "schema/mock_schema.h"

namespace {

using bsoncxx::type;
using tarnelsql::schema::mock_schema;
using tarnelsql::schema::strings;

// A table with arrays of scalars, arrays of subdocuments holding arrays, and a field
// recorded both as a scalar and as an array.
const char* const catalogue_json = R"({
  "columns": [
    {"raw_type": 16, "raw_column_name": "items[].codes[]", "table_name": "orders", "table_schema": "test"},
    {"raw_type": 1, "raw_column_name": "items[].price", "table_name": "orders", "table_schema": "test"},
    {"raw_type": 2, "raw_column_name": "name", "table_name": "orders", "table_schema": "test"},
    {"raw_type": 2, "raw_column_name": "tags[]", "table_name": "orders", "table_schema": "test"},
    {"raw_type": 9, "raw_column_name": "ship.at", "table_name": "orders", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "a", "table_name": "orders", "table_schema": "test"},
    {"raw_type": 18, "raw_column_name": "a[]", "table_name": "orders", "table_schema": "test"},
    {"raw_type": 8, "raw_column_name": "x.y", "table_name": "orders", "table_schema": "test"},
    {"raw_type": 1, "raw_column_name": "x[].y", "table_name": "orders", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "id", "table_name": "small", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "id", "table_name": "same", "table_schema": "test"},
    {"raw_type": 1, "raw_column_name": "p.q", "table_name": "flat", "table_schema": "test"},
    {"raw_type": 9, "raw_column_name": "p.r.s", "table_name": "flat", "table_schema": "test"}
  ],
  "tables": [
    {"table_rows": 5000000000, "table_name": "orders", "table_schema": "test"},
    {"table_rows": 10, "table_name": "small", "table_schema": "test"},
    {"table_rows": 10, "table_name": "same", "table_schema": "test"}
  ]
})";

// GoogleTest builds a new fixture object for each test, so the JSON is parsed again each time and
// no test sees state left by another.
class catalogue : public ::testing::Test {
protected:
    // The stream dies when load returns, so the constructor has to finish reading it before the
    // schema is used.
    static mock_schema load() {
        std::istringstream json(catalogue_json);
        return mock_schema(json);
    }
    // Being static, load can run here while the fixture is still under construction. The const
    // member limits the tests to the schema's const methods.
    const mock_schema _schema = load();
};

// Expected answers for one path. The prefixes carry no brackets: `arrays` includes the path itself
// when it is an array, while `arrays_of_subdocs` keeps just the arrays with a further field below
// them. For items[].codes[] that gives {items, items.codes} and {items}.
struct path_case {
    const char* column;
    type bson_type;
    const char* stored_name;
    strings arrays;
    strings arrays_of_subdocs;
};

// Each path's type, stored name and array prefixes in one table of database "test".
void expect_paths(const tarnelsql::schema::schema& schema, const std::string& table,
                  const std::vector<path_case>& cases) {
    for (const auto& c : cases) {
        // The checks below are shared by many rows, so a failure has to name its table and path to
        // be traceable.
        SCOPED_TRACE(table + ": " + c.column);
        // EXPECT rather than ASSERT, so that a wrong type does not hide the other three answers
        // for the same path.
        EXPECT_EQ(schema.get_type("test", table, c.column), c.bson_type);
        EXPECT_EQ(schema.get_actual_field_name("test", table, c.column), c.stored_name);
        EXPECT_EQ(schema.arrays("test", table, c.column), c.arrays);
        EXPECT_EQ(schema.arrays_of_subdocs("test", table, c.column), c.arrays_of_subdocs);
    }
}

TEST_F(catalogue, answers_for_dotted_paths) {
    // A path without a column of its own has type k_utf8, as "items" shows, which exists just as a
    // prefix. Known array fields still get their brackets in front of an unknown tail:
    // items.codes.x becomes items[].codes[].x. Where a scalar and an array form compete, the array
    // form answers: "a" has raw types 16 and 18 and gives k_int64 with the stored name a[].
    const std::vector<path_case> cases = {
        {"items.price", type::k_double, "items[].price", {"items"}, {"items"}},
        {"items.codes", type::k_int32, "items[].codes[]", {"items", "items.codes"}, {"items"}},
        {"items.codes.x", type::k_utf8, "items[].codes[].x", {"items", "items.codes"}, {"items", "items.codes"}},
        {"items", type::k_utf8, "items[]", {"items"}, {}},
        {"tags", type::k_utf8, "tags[]", {"tags"}, {}},
        {"name", type::k_utf8, "name", {}, {}},
        {"ship.at", type::k_date, "ship.at", {}, {}},
        {"a", type::k_int64, "a[]", {"a"}, {}},
        {"x.y", type::k_double, "x[].y", {"x"}, {"x"}},
        // Unknown columns whose leading fields are no arrays come back unchanged.
        {"other.x", type::k_utf8, "other.x", {}, {}},
        {"Name", type::k_utf8, "Name", {}, {}},
        {".name", type::k_utf8, ".name", {}, {}},
        {"", type::k_utf8, "", {}, {}},
    };
    expect_paths(_schema, "orders", cases);
}

// A table without any array stores each path as written: its answers are those of the paths.
TEST_F(catalogue, answers_for_paths_of_a_table_without_arrays) {
    // "p" and "p.r" are leading parts of columns, not columns, so they get the default type.
    // "items.price" is an array path in orders, and its brackets must not leak into this table.
    const std::vector<path_case> cases = {
        {"p.q", type::k_double, "p.q", {}, {}},
        {"p.r.s", type::k_date, "p.r.s", {}, {}},
        {"p", type::k_utf8, "p", {}, {}},
        {"p.r", type::k_utf8, "p.r", {}, {}},
        {"items.price", type::k_utf8, "items.price", {}, {}},
        {"", type::k_utf8, "", {}, {}},
    };
    // "flat" has column rows but no entry under "tables", so these lookups have to work from the
    // columns alone.
    expect_paths(_schema, "flat", cases);
}

TEST_F(catalogue, unknown_tables_answer_nothing_or_throw) {
    // Names are case-sensitive: Orders is another table, and so is orders in another database.
    for (const auto& [db, table] : std::vector<std::pair<std::string, std::string>>{
             {"test", "Orders"}, {"other", "orders"}, {"Test", "orders"}, {"", ""}}) {
        // Names the pair in failures, since four pairs share the checks below.
        SCOPED_TRACE(db + "." + table);
        EXPECT_EQ(_schema.get_type(db, table, "name"), type::k_utf8);
        // An unknown table gives an empty stored name, unlike an unknown column of a known table,
        // which comes back as written: "other.x" in orders stays "other.x".
        EXPECT_EQ(_schema.get_actual_field_name(db, table, "name"), "");
        // In test.orders this path gives {"items"}, so an empty answer shows that the lookup did
        // not fall back to that table.
        EXPECT_TRUE(_schema.arrays(db, table, "items.price").empty());
        EXPECT_TRUE(_schema.arrays_of_subdocs(db, table, "items.price").empty());
        EXPECT_THROW(_schema.ensure_collection(db, table), tarnelsql::unknown_table);
        // A missing table is an error here and not an empty column map, so a caller can't mistake
        // it for a table without columns.
        EXPECT_THROW(_schema.columns(tarnelsql::query::collection(db, table, "")), tarnelsql::unknown_table);
    }
    // The exact spelling passes, which shows that the throws above come from the names.
    EXPECT_NO_THROW(_schema.ensure_collection("test", "orders"));
}

TEST_F(catalogue, unknown_table_error_names_the_table) {
    try {
        _schema.ensure_collection("test", "Orders");
        // Reached only if nothing was thrown. By default FAIL records the failure and returns from
        // the test.
        FAIL() << "no error";
    } catch (const tarnelsql::unknown_table& e) {
        // The message quotes the table as the caller spelled it, without the database.
        // EXPECT_STREQ compares the characters, where EXPECT_EQ would compare two pointers.
        EXPECT_STREQ(e.what(), "Unknown table 'Orders'");
    }
}

TEST_F(catalogue, columns_lists_plain_paths_and_the_array_form_wins) {
    // Nine stored columns of orders become seven plain names, because a and a[] share "a", and x.y
    // and x[].y share "x.y".
    const auto columns = _schema.columns(tarnelsql::query::collection("test", "orders", "o"));
    std::vector<std::string> names;
    for (const auto& entry : columns) names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "items.codes", "items.price", "name", "ship.at", "tags", "x.y"}));
    // The column map leaves its row count at 0, although the catalogue records 5000000000 rows for
    // orders.
    EXPECT_EQ(columns.rows, 0u);
    EXPECT_EQ(columns.at("a").type, type::k_int64);
    EXPECT_TRUE(columns.at("a").array);
    EXPECT_EQ(columns.at("x.y").type, type::k_double);
    // `array` speaks of the last field alone. x[].y passes through an array but ends in a scalar,
    // so it is false, while items[].codes[] ends in an array and is true.
    EXPECT_FALSE(columns.at("x.y").array);
    EXPECT_TRUE(columns.at("tags").array);
    EXPECT_TRUE(columns.at("items.codes").array);
    EXPECT_FALSE(columns.at("items.price").array);
}

// The hashed names answer what the ordered columns answer, for names held, names only
// stored with "[]", other spellings and names of other tables.
TEST_F(catalogue, hashed_names_agree_with_the_columns) {
    const std::vector<std::string> names = {
        "a",    "a[]",    "items.codes", "items[].codes[]", "items.price", "items", "name",  "Name", "ship.at",
        "tags", "tags[]", "x.y",         "x[].y",           "id",          "p.q",   "p.r.s", "p.r",  ""};
    for (const char* table : {"orders", "small", "same", "flat"}) {
        const auto& columns = _schema.columns(tarnelsql::query::collection("test", table, ""));
        // With equal sizes, the hashed map can't hold an extra name that the list above fails to
        // ask for.
        EXPECT_EQ(columns.hashed.size(), columns.size()) << table;
        for (const auto& name : names) {
            SCOPED_TRACE(std::string(table) + ": " + name);
            EXPECT_EQ(columns.holds(name), columns.count(name) > 0);
            const auto* hashed = columns.find_hashed(name);
            // ASSERT ends the test on a mismatch. Going on would let at(name) below throw for a
            // name the ordered map lacks.
            ASSERT_EQ(hashed != nullptr, columns.count(name) > 0);
            if (!hashed) continue;
            EXPECT_EQ(hashed->type, columns.at(name).type);
            EXPECT_EQ(hashed->array, columns.at(name).array);
            // Without arrays a plain path's description is the type the catalogue answers for it.
            if (!columns.stores_arrays) {
                EXPECT_EQ(hashed->type, _schema.get_type("test", table, name));
            }
        }
        // Of the four tables, only orders has stored names with "[]".
        EXPECT_EQ(columns.stores_arrays, std::string(table) == "orders");
    }
}

// The stored name last in byte order gives a plain path's description whatever order the
// rows come in, and a column written again keeps its later type.
TEST(catalogue_rows, plain_paths_do_not_depend_on_row_order) {
    struct row {
        const char* name;
        int bson_type;
    };
    // In byte order "a[]" follows "a", being longer, and "x[].y" follows "x.y" because '[' is 0x5B
    // and '.' is 0x2E. The third order writes "a[]" twice, first as 2 and then as 18, with "a" in
    // between, and must still end at 18.
    const std::vector<std::vector<row>> row_orders = {
        {{"a", 16}, {"a[]", 18}, {"x.y", 8}, {"x[].y", 1}},
        {{"x[].y", 1}, {"a[]", 18}, {"x.y", 8}, {"a", 16}},
        {{"a[]", 2}, {"a", 16}, {"x[].y", 8}, {"a[]", 18}, {"x.y", 8}, {"x[].y", 1}},
    };
    for (const auto& rows : row_orders) {
        std::string json = R"({"columns": [)";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A comma goes before each row but the first. Names are pasted in without escaping, so
            // a new row must not use quotes or backslashes in its name.
            json += (i ? ", " : "") + std::string(R"({"raw_type": )") + std::to_string(rows[i].bson_type) +
                    R"(, "raw_column_name": ")" + rows[i].name + R"(", "table_name": "t", "table_schema": "test"})";
        }
        // The table list is empty, so "t" is known through its columns alone.
        json += R"(], "tables": []})";
        std::istringstream in(json);
        const mock_schema schema(in);
        const auto& columns = schema.columns(tarnelsql::query::collection("test", "t", ""));
        SCOPED_TRACE(json);
        // Each order holds four distinct stored names, which fold into the two plain names "a" and
        // "x.y". The ASSERT keeps the at() calls below from running on a map of another size.
        ASSERT_EQ(columns.size(), 2u);
        ASSERT_EQ(columns.hashed.size(), 2u);
        EXPECT_EQ(columns.hashed.at("a").type, type::k_int64);
        EXPECT_TRUE(columns.hashed.at("a").array);
        EXPECT_EQ(columns.hashed.at("x.y").type, type::k_double);
        EXPECT_EQ(columns.at("a").type, type::k_int64);
        EXPECT_TRUE(columns.at("a").array);
        EXPECT_EQ(columns.at("x.y").type, type::k_double);
        EXPECT_FALSE(columns.at("x.y").array);
    }
}

TEST_F(catalogue, compare_orders_tables_by_rows_and_checks_both_first) {
    // True means the first table has fewer rows: 10 against 5000000000. Equal counts give false
    // both ways round, as a strict ordering for sorting needs.
    EXPECT_TRUE(_schema.compare("test", "small", "test", "orders"));
    EXPECT_FALSE(_schema.compare("test", "orders", "test", "small"));
    EXPECT_FALSE(_schema.compare("test", "small", "test", "same"));
    EXPECT_FALSE(_schema.compare("test", "same", "test", "small"));
    try {
        // Both tables are unknown, so the name in the message shows which is checked first.
        _schema.compare("test", "first", "test", "second");
        FAIL() << "no error";
    } catch (const tarnelsql::unknown_table& e) {
        EXPECT_STREQ(e.what(), "Unknown table 'first'");
    }
    // A known first table must not hide an unknown second one.
    EXPECT_THROW(_schema.compare("test", "orders", "test", "second"), tarnelsql::unknown_table);
}

TEST(catalogue_example, the_shipped_star_schema_has_one_large_fact_table) {
    const mock_schema schema(TEST_DATA_DIR "/../examples/schema.json");
    for (const char* dimension : {"customers", "products", "stores"}) {
        // A smaller dimension must compare as less than sales, so editing the example's row counts
        // can break this test.
        EXPECT_TRUE(schema.compare("test", dimension, "test", "sales")) << dimension;
        EXPECT_EQ(schema.get_type("test", dimension, "id"), type::k_int32) << dimension;
    }
    EXPECT_EQ(schema.get_type("test", "sales", "amount"), type::k_double);
    EXPECT_EQ(schema.get_type("test", "sales", "date"), type::k_date);
    EXPECT_EQ(schema.get_actual_field_name("test", "sales", "tags"), "tags[]");
    EXPECT_EQ(schema.arrays("test", "sales", "tags"), strings{"tags"});
}

}  // namespace
