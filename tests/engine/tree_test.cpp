// Query trees and statement objects built from SQL text through the engine, over the
// golden schema (sales 50M rows, customers 250k, stores 180, archive.sales 1000).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "../common/test_session.h"
#include "exception.h"
#include "pipeline.h"
#include "query/query.h"
#include "query/statement_tables.h"

namespace tarnelsql::query {
namespace {

// The operator is called by its global name, because a nearer operator<< declared in an enclosing
// namespace would hide it from ordinary lookup.
std::string text(const collection& c) {
    std::ostringstream out;
    ::operator<<(out, c);
    return out.str();
}

class tree_test : public ::testing::Test {
protected:
    std::unique_ptr<query> parse(const std::string& sql) { return std::make_unique<query>(s, sql, false); }
    // The result refers into the query's own tree, so the query must outlive it. A temporary query
    // serves within one full expression, as in member(*parse(sql))._select_list.size(). An index
    // past the last member throws from at().
    const tree& member(const query& q, size_t i = 0) { return q.get_tree()._trees.at(i); }

    // The statement's own stages for its first member, printed as the translator prints them.
    std::string statement_stages(const std::string& sql) {
        // The query is held in a local because the pipeline is built over its member tree and must
        // not outlast it.
        auto q = parse(sql);
        pipeline p(s, member(*q));
        // This is the one call here that asks for stages, so a plain SELECT from a table prints as
        // an empty string.
        q->build_statement_stages(p);
        std::ostringstream out;
        out << p;
        return out.str();
    }

    // googletest builds a new fixture for each test, so settings changed on this session, such as
    // explicit_order or tarnelw_optimizer, do not carry over to the next test.
    test_session s{TEST_DATA_DIR "/golden/schema.json"};
};

// The table names are written as text() prints them, database, name and alias, and the dimensions
// are compared in order.
struct from_case {
    std::string sql;
    int explicit_order;
    std::string fact;
    std::vector<std::string> dimensions;
};

// In the two-table cases the larger table becomes the fact table even when written second: sales
// with 50M rows goes before customers with 250k, and archive.sales with 1000 stays before stores
// with 180. For the same table twice the first one written is taken. A LEFT JOIN keeps its left
// table, since swapping the sides would change which unmatched rows survive, and explicit_order 1
// keeps the written order.
TEST_F(tree_test, chooses_the_fact_table_and_the_dimensions) {
    const std::vector<from_case> cases = {
        {"SELECT id FROM sales", 0, "[test,sales,sales]", {}},
        {"SELECT c.id FROM customers c, sales s", 0, "[test,sales,s]", {"[test,customers,c]"}},
        {"SELECT c.id FROM customers c JOIN sales s ON c.id = s.customer_id",
         0,
         "[test,sales,s]",
         {"[test,customers,c]"}},
        {"SELECT c.id FROM customers c, sales s", 1, "[test,customers,c]", {"[test,sales,s]"}},
        {"SELECT c.id FROM customers c LEFT JOIN sales s ON c.id = s.customer_id",
         0,
         "[test,customers,c]",
         {"[test,sales,s]"}},
        {"SELECT a.id FROM sales a, sales b", 0, "[test,sales,a]", {"[test,sales,b]"}},
        {"SELECT a.id FROM archive.sales a, stores t", 0, "[archive,sales,a]", {"[test,stores,t]"}},
        {"SELECT id FROM (SELECT id FROM sales) AS d", 0, "[,d,d]", {}},
        {"SELECT 1", 0, "[none]", {}},
        {"SELECT user FROM mysql.user", 0, "[information_schema,schemata,schemata]", {}},
    };
    for (const auto& c : cases) {
        // Set for each case, since the cases share one session and the single 1 would otherwise
        // hold for those after it.
        s.explicit_order = c.explicit_order;
        auto q = parse(c.sql);
        const tree& t = member(*q);
        EXPECT_EQ(text(t._collection), c.fact) << c.sql;
        std::vector<std::string> dimensions;
        for (const auto& d : t._dimensions) dimensions.push_back(text(d));
        EXPECT_EQ(dimensions, c.dimensions) << c.sql;
    }
}

TEST_F(tree_test, read_and_write_collections) {
    auto insert = parse("INSERT INTO stores (id) SELECT id FROM sales");
    EXPECT_EQ(text(insert->get_write_collection()), "[test,stores,stores]");
    EXPECT_TRUE(insert->has_out());
    EXPECT_EQ(member(*insert)._out_collection, "stores");
    EXPECT_EQ(text(member(*insert)._collection), "[test,sales,sales]");
    // The target of the INSERT is kept in _out_collection and does not count as a joined table.
    EXPECT_TRUE(member(*insert)._dimensions.empty());

    auto derived_insert = parse("INSERT INTO stores (id) SELECT id FROM (SELECT id FROM sales) AS d");
    EXPECT_EQ(member(*derived_insert)._out_collection, "stores");
    // The inner tree carries the target too, not just the outer one.
    EXPECT_EQ(member(*derived_insert)._subquery_from->_out_collection, "stores");

    auto derived = parse("SELECT id FROM (SELECT id FROM sales) AS d");
    // The read collection is looked up through the derived table: it is sales, not the alias d.
    EXPECT_EQ(text(derived->get_read_collection()), "[test,sales,sales]");
    EXPECT_EQ(member(*derived)._subquery_from_alias, "d");
    EXPECT_FALSE(derived->has_out());

    auto schema_read = parse("SELECT table_name FROM INFORMATION_SCHEMA.TABLES");
    EXPECT_TRUE(schema_read->is_information_schema());
    EXPECT_EQ(schema_read->get_read_collection().full_name(), "system.information_schema.tables");

    EXPECT_TRUE(parse("SELECT 1")->is_dual());
    EXPECT_TRUE(parse("SELECT 1 FROM DUAL")->is_dual());
    EXPECT_TRUE(parse("SELECT user FROM mysql.user")->is_mysql_schema());
    // The mysql schema name is matched by case, unlike INFORMATION_SCHEMA, which is recognised
    // above in capitals.
    EXPECT_FALSE(parse("SELECT user FROM MYSQL.user")->is_mysql_schema());
}

// The tree asks these while its statement object is still being built: they need only the
// parsed statement.
TEST_F(tree_test, write_target_comes_from_the_parsed_statement_alone) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"INSERT INTO stores (id) SELECT id FROM sales", "[test,stores,stores]"},
        {"INSERT INTO stores (id) SELECT id FROM (SELECT id FROM sales) AS d", "[test,stores,stores]"},
        {"INSERT INTO stores (id) SELECT id FROM sales UNION SELECT id FROM customers", "[test,stores,stores]"},
        {"SELECT id FROM sales", "[none]"},
        {"SELECT 1", "[none]"},
        {"SHOW TABLES", "[none]"},
    };
    // The free functions, given the parsed statement, and the finished object must name the same
    // target. A statement that writes nothing answers [none], and has_out must then be false.
    for (const auto& [sql, target] : cases) {
        // Catching here reports the failing statement by its text and lets the remaining cases
        // run.
        try {
            auto q = parse(sql);
            EXPECT_EQ(text(get_write_collection(q->get_lex())), target) << sql;
            EXPECT_EQ(has_out(q->get_lex()), target != "[none]") << sql;
            EXPECT_EQ(text(q->get_write_collection()), target) << sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << sql << ": " << e.what();
        }
    }
}

TEST_F(tree_test, statement_ids_count_up_across_statements) {
    auto first = parse("SELECT 1");
    auto second = parse("SELECT 2");
    EXPECT_GE(first->get_id(), 1u);
    // Building a statement must take exactly one id. The first id is only bounded from below,
    // because earlier tests in the same process may have used some.
    EXPECT_EQ(second->get_id(), first->get_id() + 1);
}

TEST_F(tree_test, statement_stages) {
    // A SELECT without a table still returns one row, hence the limit of 1.
    EXPECT_EQ(statement_stages("SELECT 1"), "{\n    \"$limit\" : 1\n}\n");
    EXPECT_EQ(statement_stages("SELECT id FROM sales"), "");
    // With the setting at 0 the stage is written for an ordinary table; at 1 it disappears there,
    // but reads of information_schema and SHOW statements still get it.
    s.tarnelw_optimizer = 0;
    EXPECT_EQ(statement_stages("SELECT id FROM sales"), "{\n    \"$optimizer\" : 0\n}\n");
    s.tarnelw_optimizer = 1;
    EXPECT_EQ(statement_stages("SELECT table_name FROM information_schema.tables"), "{\n    \"$optimizer\" : 0\n}\n");
    // FROM test becomes a match on the schema name. The LIKE pattern is anchored at both ends and
    // its percent sign turns into .*, so a% gives ^a.*$ with the option for ignoring case.
    EXPECT_EQ(statement_stages("SHOW TABLES FROM test LIKE 'a%'"),
              "{\n    \"$optimizer\" : 0\n}\n,\n"
              "{\n    \"$match\" : {\n        \"TABLE_SCHEMA\" : \"test\"\n    }\n}\n,\n"
              "{\n    \"$match\" : {\n        \"TABLE_NAME\" : {\n            \"$regex\" : \"^a.*$\",\n"
              "            \"$options\" : \"i\"\n        }\n    }\n}\n");
    EXPECT_NE(statement_stages("SHOW DATABASES LIKE 'x'").find("\"SCHEMA_NAME\""), std::string::npos);
    const std::string columns = statement_stages("SHOW COLUMNS FROM sales FROM test LIKE 'c%'");
    const auto schema = columns.find("\"TABLE_SCHEMA\" : \"test\"");
    const auto table = columns.find("\"TABLE_NAME\" : \"sales\"");
    const auto column = columns.find("\"COLUMN_NAME\"");
    // find answers npos, the largest value, for a missing text. A missing schema or table
    // therefore breaks one of the two orderings, and only the last position needs a test of its
    // own.
    EXPECT_TRUE(schema < table && table < column && column != std::string::npos) << columns;
}

TEST_F(tree_test, where_having_and_on_conjuncts_become_filters) {
    auto q = parse(
        "SELECT s.store_id, count(*) FROM sales s JOIN customers c ON s.customer_id = c.id AND s.store_id = c.id "
        "LEFT JOIN stores t ON s.store_id = t.id "
        "WHERE s.amount = 1 AND (s.quantity = 2 OR s.discount = 3) AND s.product_id = c.id "
        "GROUP BY s.store_id HAVING count(*) > 1");
    const auto& f = member(*q)._filters;
    // Two conjuncts from the first ON, one from the second, three from WHERE and one from HAVING
    // make seven, in that order. The OR counts as one conjunct. The assertion ends the test before
    // the indexes below could run past the list.
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[0].join_kind(), filter::join::inner);
    EXPECT_EQ(text(f[0].join_collection()), "[test,customers,c]");
    EXPECT_EQ(f[1].join_kind(), filter::join::inner);
    EXPECT_EQ(f[2].join_kind(), filter::join::left);
    EXPECT_TRUE(member(*q).is_outer_join());
    EXPECT_EQ(f[3].join_kind(), filter::join::none);
    EXPECT_EQ(f[4].expression()->get_type(), expr::type::COND_OR);
    EXPECT_EQ(f[5].join_kind(), filter::join::inner);  // a join written in WHERE
    // A join written in WHERE is classed as inner but names no joined collection, unlike one
    // written in ON.
    EXPECT_TRUE(f[5].join_collection().empty());
    EXPECT_FALSE(f[5].has_agg());
    EXPECT_TRUE(f[6].has_agg());
    EXPECT_EQ(f[6].join_kind(), filter::join::none);
}

TEST_F(tree_test, group_and_order_keys_by_alias_and_position) {
    auto q = parse("SELECT store_id AS k, amount FROM sales GROUP BY k, 2 ORDER BY 1 DESC, amount");
    const tree& t = member(*q);
    ASSERT_EQ(t._group_key_list.size(), 2u);
    // The comparison is by node, not by equal text: the alias k and the position 2 must lead to
    // the select list's own expressions.
    EXPECT_EQ(t._group_key_list[0].expression, t._select_list[0].expression);
    EXPECT_EQ(t._group_key_list[1].expression, t._select_list[1].expression);
    ASSERT_EQ(t._order_list.size(), 2u);
    EXPECT_EQ(t._order_list[0].first, t._select_list[0].expression);
    // The second member of an order item is true for ascending, which is also what a key without a
    // direction gets.
    EXPECT_FALSE(t._order_list[0].second);
    EXPECT_TRUE(t._order_list[1].second);
    // The atoms are searched by the name they build, since their map key is not the plain column
    // name to rely on here.
    const auto store_id = std::find_if(t._atoms.begin(), t._atoms.end(), [](const auto& entry) {
        return entry.second.expression->build_name(false) == "store_id";
    });
    ASSERT_NE(store_id, t._atoms.end());
    // A column used in several clauses has one atom whose clause bits add up.
    EXPECT_TRUE(store_id->second.clauses.test(expr::SELECT) && store_id->second.clauses.test(expr::GROUP));
}

TEST_F(tree_test, an_ordering_aggregate_records_no_field_atom) {
    auto q = parse("SELECT store_id FROM sales GROUP BY store_id ORDER BY sum(amount)");
    std::vector<std::string> atoms;
    for (const auto& [key, a] : member(*q)._atoms) atoms.push_back(a.expression->build_name(false));
    // The aggregate stands as one atom under its whole name, so amount gets none of its own.
    EXPECT_EQ(atoms, (std::vector<std::string>{"store_id", "sum(amount)"}));
    EXPECT_TRUE(member(*q)._atoms_has_agg);
}

// An empty optional means the clause was not written, which differs from a written LIMIT 0 holding
// zero.
struct limit_case {
    std::string sql;
    optional<std::uint64_t> limit, skip;
};

TEST_F(tree_test, limit_and_offset_as_unsigned_64_bit) {
    // In the comma form the offset comes first: LIMIT 5, 10 skips 5 and returns 10. The large
    // values are 2 to the power 32, one more than 32 bits can hold, and the greatest unsigned
    // 64-bit value, which a signed type would lose.
    const std::vector<limit_case> cases = {
        {"SELECT id FROM sales", {}, {}},
        {"SELECT id FROM sales LIMIT 10", 10u, {}},
        {"SELECT id FROM sales LIMIT 5, 10", 10u, 5u},
        {"SELECT id FROM sales LIMIT 0", 0u, {}},
        {"SELECT id FROM sales LIMIT 10 OFFSET 4294967296", 10u, 4294967296u},
        {"SELECT id FROM sales LIMIT 5, 18446744073709551615", 18446744073709551615u, 5u},
    };
    for (const auto& c : cases) {
        auto q = parse(c.sql);
        EXPECT_EQ(member(*q)._limit, c.limit) << c.sql;
        EXPECT_EQ(member(*q)._skip, c.skip) << c.sql;
        // One SELECT: the unit repeats its limits.
        EXPECT_EQ(q->get_tree()._limit, c.limit) << c.sql;
    }
}

TEST_F(tree_test, unions_have_member_trees_and_a_unit_select_list) {
    auto q = parse("SELECT id AS a, amount FROM sales UNION SELECT id, price FROM products ORDER BY 2 LIMIT 3");
    const tree& unit = q->get_tree();
    ASSERT_EQ(unit._trees.size(), 2u);
    EXPECT_TRUE(unit.is_union());
    EXPECT_TRUE(unit._distinct);
    ASSERT_EQ(unit._select_list.size(), 2u);
    // The unit takes its column names from the first member, so the alias a is found although the
    // second SELECT has none.
    EXPECT_EQ(unit._select_list[0].alias, "a");
    EXPECT_EQ(&unit.master(), &unit._trees[0]);
    ASSERT_EQ(unit._order_list.size(), 1u);
    // ORDER BY 2 on a union is resolved against the first member's select list and shares its
    // node.
    EXPECT_EQ(unit._order_list[0].first, unit._trees[0]._select_list[1].expression);
    EXPECT_EQ(unit._limit, 3u);
    // The trailing LIMIT belongs to the whole union; copying it to the last member would cut that
    // member's rows before they are merged.
    EXPECT_FALSE(unit._trees[1]._limit);
    EXPECT_TRUE(unit.find_in_select("a") != unit.select_end());

    EXPECT_FALSE(parse("SELECT id FROM sales UNION ALL SELECT id FROM products")->get_tree()._distinct);
    auto single = parse("SELECT id FROM sales");
    EXPECT_FALSE(single->get_tree().is_union());
    // For a single SELECT the unit's own select list stays empty, so callers have to read the
    // member's list.
    EXPECT_TRUE(single->get_tree()._select_list.empty());
}

TEST_F(tree_test, star_expands_catalogue_columns) {
    auto q = parse("SELECT * FROM sales s JOIN stores t ON s.store_id = t.id");
    const tree& t = member(*q);
    std::vector<std::string> aliases;
    for (const auto& item : t._select_list) {
        aliases.push_back(item.alias);
        // internal marks a column that the star brought in from the catalogue.
        EXPECT_TRUE(item.internal);
    }
    // In the catalogue's order, each table's in turn.
    EXPECT_EQ(aliases, (std::vector<std::string>{"id", "date", "customer_id", "product_id", "store_id", "quantity",
                                                 "amount", "discount", "payment.method", "tags", "id", "name", "city",
                                                 "region", "opened"}));
    // Item 9 is tags. Reached through the star it is typed as text and is not unwound, whereas
    // naming it in the select list, as below, puts it among the fields to unwind.
    EXPECT_EQ(t._select_list[9].expression->get_result_type(), bsoncxx::type::k_utf8);
    EXPECT_TRUE(t._fields_to_unwind.empty());

    EXPECT_EQ(member(*parse("SELECT t.* FROM sales s JOIN stores t ON s.store_id = t.id"))._select_list.size(), 5u);

    auto named = parse("SELECT tags, amount FROM sales");
    EXPECT_EQ(member(*named)._fields_to_unwind, (std::set<std::string>{"tags"}));
    EXPECT_TRUE(member(*named).in_unwind("tags"));

    // The derived table's items are copied, nodes shared; then the dimension's columns.
    auto derived = parse("SELECT *, d.id AS z FROM (SELECT id, amount FROM sales) AS d, stores");
    const tree& outer = member(*derived);
    // Two items come from the derived table, five from stores and one is d.id, eight in all.
    ASSERT_EQ(outer._select_list.size(), 2u + 5u + 1u);
    EXPECT_EQ(outer._select_list[0].alias, "id");
    // The node itself must be shared with the inner select list; an equal copy would fail here.
    EXPECT_EQ(outer._select_list[0].expression, outer._subquery_from->_select_list[0].expression);
    // Items taken over from a derived table are not marked internal, while the catalogue columns
    // after them are.
    EXPECT_FALSE(outer._select_list[0].internal);
    EXPECT_TRUE(outer._select_list[2].internal);
    EXPECT_EQ(outer._select_list[7].alias, "z");
}

TEST_F(tree_test, select_list_lookups) {
    auto q = parse("SELECT store_id AS a, amount AS A, count(*) AS n FROM sales");
    const tree& t = member(*q);
    // The exact lookup passes over a and finds A at 1; the one that ignores case stops at a, the
    // first match, at 0.
    EXPECT_EQ(t.find_in_select("A") - t.select_begin(), 1);
    EXPECT_EQ(t.ifind_in_select("A") - t.select_begin(), 0);
    EXPECT_TRUE(t.has_select_begins_with("n"));
    // The prefix is tested against the alias n, not against the text count(*), so co finds
    // nothing.
    EXPECT_FALSE(t.has_select_begins_with("co"));
    EXPECT_TRUE(t.ihas_select_begins_with("N"));
    // The answer is the item's zero-based position in the select list, here 2 for the third item.
    EXPECT_EQ(t.get_field_count(t._select_list[2].expression, "field list"), 2);
    // An equal node that is not the select list's own is not found.
    const auto other = std::make_shared<expr>(s, t._collection, &t, "store_id");
    EXPECT_THROW(t.get_field_count(other, "order clause"), unknown_column);

    auto joined = parse("SELECT s.id FROM sales s JOIN customers c ON s.customer_id = c.id");
    const auto holders = member(*joined).get_collections_for_field("id");
    // Both joined tables have an id, and the fact table is listed first.
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(text(holders[0]), "[test,sales,s]");
}

struct owners_case {
    std::string sql;
    std::vector<std::string> names;
};

// The lookup that counts a column's tables answers what the one that lists them answers.
TEST_F(tree_test, field_owners_agree_with_the_listed_tables) {
    // The names include id, which three tables of the first statement hold, Amount, which differs
    // from the column in case, and missing, which no table has.
    const std::vector<owners_case> cases = {
        {"SELECT s.id FROM sales s JOIN customers c ON s.customer_id = c.id JOIN stores t ON s.store_id = t.id",
         {"id", "amount", "name", "city", "region", "payment.method", "Amount", "missing"}},
        {"SELECT id FROM sales", {"id", "tags", "missing"}},
        {"SELECT d.id FROM (SELECT id, amount FROM sales) AS d, stores", {"id", "amount", "city", "missing"}},
    };
    for (const auto& c : cases) {
        auto q = parse(c.sql);
        const tree& t = member(*q);
        for (const auto& name : c.names) {
            const auto listed = t.get_collections_for_field(name);
            const auto owners = t.find_field_owners(name);
            // An assertion and not an expectation, because the checks below choose their branch by
            // the listed tables and would mislead after a mismatch.
            ASSERT_EQ(owners.count, listed.size()) << c.sql << " / " << name;
            if (listed.empty()) {
                // Without an owner the pointer must be null, so callers have to test it or the
                // count before reading the table.
                EXPECT_EQ(owners.first, nullptr) << c.sql << " / " << name;
            } else {
                ASSERT_NE(owners.first, nullptr) << c.sql << " / " << name;
                EXPECT_EQ(text(*owners.first), text(listed.front())) << c.sql << " / " << name;
                // Where the kept columns answer a type, it is the catalogue's.
                const auto& owner = listed.front();
                // The type may be empty, so it is compared with the catalogue only when present;
                // first_type must be empty in the same cases.
                const auto type = t.catalogue_type(owners.first_position, name);
                EXPECT_EQ(owners.first_type, type) << c.sql << " / " << name;
                if (type) {
                    EXPECT_EQ(*type, s.schema()->get_type(owner.db, owner.name, name)) << c.sql << " / " << name;
                }
            }
        }
    }
}

TEST_F(tree_test, window_functions) {
    auto q = parse("SELECT id, row_number() OVER (PARTITION BY store_id ORDER BY amount) FROM sales");
    const tree& t = member(*q);
    EXPECT_EQ(t.get_window_position(), 1);
    // Neither column is selected, yet both need an atom marked WINDOW so that their values are
    // available to the window. found stays false when the atom is missing as well as when the mark
    // is.
    for (const auto& name : {"store_id", "amount"}) {
        bool found = false;
        for (const auto& [key, a] : t._atoms) {
            if (a.expression->build_name(false) == name) found = a.clauses.test(expr::WINDOW);
        }
        EXPECT_TRUE(found) << name;
    }
    // Without a window function the position equals the size of the select list, so it has to be
    // compared with the size before it is used as an index.
    EXPECT_EQ(member(*parse("SELECT id, amount FROM sales")).get_window_position(), 2);
}

}  // namespace
}  // namespace tarnelsql::query
