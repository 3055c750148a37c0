/*
 * Pins down the value that names a table by database, name and alias: what construction does to
 * the three texts, which database the backend reads for it, and how values print, compare and
 * hash. The later cases lean on the construction rules, since folding and the filled-in alias
 * decide which values count as equal. Equality, order and hash together let the tables of a self
 * join live side by side in one set.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "query/collection.h"

namespace {

using tarnelsql::query::backend_db;
using tarnelsql::query::collection;
using tarnelsql::query::collections;

std::string printed(const collection& c) {
    std::ostringstream out;
    out << c;
    return out.str();
}

struct construction_case {
    collection given;
    const char* db;
    const char* name;
    const char* alias;
    const char* full_name;
};

// Folding lowers both database and table name, but the alias is taken from the name as written:
// TABLES becomes the name tables with the alias TABLES. A database name one letter longer or
// shorter than information_schema keeps its spelling and gets no system prefix in full_name().
TEST(collection, construction_takes_the_alias_from_the_name_and_folds_information_schema) {
    const std::vector<construction_case> cases = {
        {{"test", "Orders", ""}, "test", "Orders", "Orders", "Orders"},
        {{"test", "orders", "o"}, "test", "orders", "o", "orders"},
        {{"INFORMATION_SCHEMA", "TABLES", ""},
         "information_schema",
         "tables",
         "TABLES",
         "system.information_schema.tables"},
        {{"Information_Schema", "Columns", "c"},
         "information_schema",
         "columns",
         "c",
         "system.information_schema.columns"},
        {{"information_schemas", "Columns", ""}, "information_schemas", "Columns", "Columns", "Columns"},
        {{"information_schem", "Columns", ""}, "information_schem", "Columns", "Columns", "Columns"},
        {{"", "", "x"}, "", "", "x", ""},
        {{}, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printed(c.given));
        EXPECT_EQ(c.given.db, c.db);
        EXPECT_EQ(c.given.name, c.name);
        EXPECT_EQ(c.given.alias, c.alias);
        EXPECT_EQ(c.given.full_name(), c.full_name);
    }
}

// The session's database handles, the join's database check and the catalogue lookups all
// read a table's database through this one rule.
TEST(collection, the_backend_reads_no_database_and_the_information_schema_in_the_current_one) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "current"},
        {"information_schema", "current"},
        {"sales", "sales"},
        // Only the folded spelling: a collection folds the name when it is made.
        {"INFORMATION_SCHEMA", "INFORMATION_SCHEMA"},
        {"information_schemas", "information_schemas"},
    };
    for (const auto& [db, expected] : cases) EXPECT_EQ(backend_db(db, "current"), expected) << db;
    // The constructor folds the mixed-case name before the rule is applied, so this gives the
    // current database, while the free function above returns the raw upper-case text unchanged.
    EXPECT_EQ(collection("Information_Schema", "TABLES", "").backend_db("current"), "current");
    EXPECT_EQ(collection("", "orders", "").backend_db("current"), "current");
    EXPECT_EQ(collection("sales", "orders", "").backend_db("current"), "sales");
}

TEST(collection, empty_only_when_all_three_texts_are_empty) {
    EXPECT_TRUE(collection().empty());
    EXPECT_FALSE(static_cast<bool>(collection()));
    // An alias alone is enough to make a collection non-empty.
    EXPECT_FALSE(collection("", "", "x").empty());
    EXPECT_TRUE(static_cast<bool>(collection("", "", "x")));
    EXPECT_TRUE(static_cast<bool>(collection("test", "", "")));
}

TEST(collection, prints_its_three_texts_or_none) {
    EXPECT_EQ(printed(collection()), "[none]");
    EXPECT_EQ(printed(collection("", "", "x")), "[,,x]");
    // The third text was given as empty; construction filled it from the name.
    EXPECT_EQ(printed(collection("test", "orders", "")), "[test,orders,orders]");
}

TEST(collection, equality_and_order_are_byte_for_byte) {
    const collection upper("test", "Orders", "");
    const collection lower("test", "orders", "");
    EXPECT_NE(upper, lower);
    // Upper-case letters have smaller byte values than lower-case ones: O is 0x4F and o is 0x6F.
    EXPECT_TRUE(upper < lower);
    EXPECT_FALSE(lower < upper);
    EXPECT_EQ(collection("test", "orders", ""), collection("test", "orders", "orders"));

    // The pairs show the precedence: database first, then name, then alias, with a prefix before
    // the longer text. The last pair needs bytes compared as unsigned, since as a signed char 0x80
    // would be -128 and sort before 0x7f.
    const std::vector<std::pair<collection, collection>> ascending = {
        {{"a", "z", "z"}, {"b", "a", "a"}},
        {{"test", "t", "a"}, {"test", "t", "b"}},
        {{"test", "t", "t"}, {"test", "tt", "tt"}},
        {{}, {"", "", "x"}},
        {{"test", "t", "\x7f"}, {"test", "t", "\x80"}},
    };
    for (const auto& [smaller, larger] : ascending) {
        SCOPED_TRACE(printed(smaller) + " < " + printed(larger));
        EXPECT_TRUE(smaller < larger);
        EXPECT_FALSE(larger < smaller);
        // The order must be strict; sorting and ordered containers break if a value is less than
        // itself.
        EXPECT_FALSE(smaller < smaller);
    }
}

TEST(collection, hash_is_the_string_hash_of_the_labelled_texts) {
    EXPECT_EQ(collection("test", "orders", "o").hash(), std::hash<std::string>{}("db:test;name:orders;alias:o"));
    EXPECT_EQ(std::hash<collection>{}(collection("test", "orders", "o")), collection("test", "orders", "o").hash());
    // The labels keep texts that run together apart.
    EXPECT_NE(collection("ab", "c", "c").hash(), collection("a", "bc", "c").hash());
}

TEST(collection, self_join_tables_stay_apart_in_a_set) {
    collections set;
    set.insert(collection("test", "orders", "a"));
    set.insert(collection("test", "orders", "b"));
    set.insert(collection("test", "orders", "a"));
    set.insert(collection("INFORMATION_SCHEMA", "TABLES", "t"));
    set.insert(collection("information_schema", "tables", "t"));
    // Five inserts leave three elements: the second orders with alias a is a duplicate, and both
    // information schema spellings fold to the same value.
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.count(collection("test", "orders", "b")), 1u);
}

}  // namespace
