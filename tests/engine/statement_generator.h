#pragma once
// Random SQL statements over the golden schema (tests/golden/schema.json), the same for the
// same seed: joins, clauses, functions, nesting, odd identifiers and literals, some of them
// refused by the engine's parser on purpose.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tarnelsql::test {

class statement_generator {
public:
    explicit statement_generator(std::uint32_t seed) : _random(seed) {}

    // A statement meant to parse: a SELECT, a UNION or an INSERT ... SELECT.
    std::string statement();
    // A statement damaged so that the parser is likely to refuse it.
    std::string damaged();
    // A grouping, window, derived-table or join form whose rows the stages must keep:
    // windows over grouped aggregates and dimension columns, derived SELECT * over joins and
    // groups, aggregates only in ORDER BY or HAVING after joins, LEFT JOINs with WHERE
    // conditions on the outer table, and range joins whose sides print alike.
    std::string row_shape();
    // A SELECT whose expressions MySQL reads with conversions: date columns against texts,
    // conditions read as numbers, texts that begin with "$", NOT and IS TRUE of values,
    // comparisons with NULL and casts, each in one of the places an expression may stand.
    std::string conversion_statement();
    // A statement over the differential test's fixture (sales, customers, products, stores
    // and the scratch table) that MariaDB accepts and answers with rows that do not depend on
    // the order a server reads them in: typed expressions and functions, conversions, every
    // comparison, joins, groups, windows, unions, subqueries, derived tables, INSERT ... SELECT.
    std::string fixture_statement();

    // A fixture table and its columns, each with its type: i integer, f double, t text,
    // d date, b boolean.
    struct typed_table {
        std::string name, alias;
        std::vector<std::pair<std::string, char>> columns;
    };

private:
    struct table {
        std::string name;
        std::vector<std::string> columns;  // as written in SQL, backquoted where needed
    };
    struct scope_entry {
        std::string alias;
        const table* source;
    };
    using scope = std::vector<scope_entry>;

    // 0 .. n-1
    std::size_t pick(std::size_t n);
    bool chance(int percent);
    template <class T>
    const T& one_of(const std::vector<T>& items) {
        return items[pick(items.size())];
    }

    std::string select(int depth, bool allow_union);
    std::string star_join();
    std::string from_clause(int depth, scope& tables);
    std::string select_list(const scope& tables, int depth);
    std::string condition(const scope& tables, int depth);
    std::string expression(const scope& tables, int depth);
    std::string aggregate(const scope& tables, int depth);
    std::string window_function(const scope& tables, int depth);
    std::string function_call(const scope& tables, int depth);
    std::string column(const scope& tables);
    std::string literal();
    std::string subquery(int depth);
    std::string order_by(const scope& tables, int depth);
    std::string limit();

    // The forms of row_shape (statement_row_shapes.cpp).
    std::string window_over_groups();
    std::string window_over_dimension();
    std::string derived_star();
    std::string aggregate_after_join();
    std::string left_join_where();
    std::string range_join_alike();
    // conversion_statement's parts
    std::string placed(const std::string& condition);
    std::string date_against_text();
    std::string condition_as_number();
    std::string dollar_text();
    std::string truth_of_value();
    std::string null_comparison();
    std::string cast_form();

    // fixture_statement's parts (statement_fixture_forms.cpp)
    using scope_t = std::vector<const typed_table*>;
    std::string fixture_from(scope_t& tables);
    std::string typed_column(const scope_t& tables, char type);
    std::string typed_literal(char type);
    std::string typed_expression(const scope_t& tables, char type, int depth);
    std::string fixture_condition(const scope_t& tables, int depth);
    std::string fixture_aggregate(const scope_t& tables);
    std::string total_order(std::size_t columns);
    std::string fixture_select(bool distinct);
    std::string fixture_grouped();
    std::string fixture_window();
    std::string fixture_union();
    std::string fixture_derived();
    std::string fixture_insert();

    std::mt19937 _random;
    static const std::vector<table> _tables;
};

}  // namespace tarnelsql::test
