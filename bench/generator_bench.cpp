// Cost of translating one statement: parse, query tree, stage picker, pipeline and the
// printed form, over a translator session with the golden tests' schema. The parse alone
// is measured by parser_bench; the difference is the query model and the generator.
#include <benchmark/benchmark.h>
#include <easylogging++.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>

#include "config.h"
#include "engine_main.h"
#include "mysql/library.h"
#include "query/query.h"
#include "schema/mock_schema.h"
#include "session.h"

namespace {

// The catalogue and session are built once, outside the timed loop; each round constructs a new
// query from the same text and prints it.
void translate(benchmark::State& state, const std::string& sql) {
    // Declared before the session because the socket refers to it and must be destroyed first.
    // Nothing here runs the context or connects the socket.
    boost::asio::io_context io;
    auto catalogue = std::make_shared<tarnelsql::schema::mock_schema>(std::string(BENCH_SCHEMA));
    tarnelsql::session s(io, boost::asio::ip::tcp::socket(io), std::make_shared<tarnelsql::config>(), catalogue);
    for (auto _ : state) {
        tarnelsql::query::query q(s, sql, true);
        benchmark::DoNotOptimize(q.to_string());
    }
}

// The SQL becomes a std::string before the timed loop starts, so that copy is not part of the
// result.
#define TRANSLATE(name, sql) BENCHMARK_CAPTURE(translate, name, std::string(sql))->Unit(benchmark::kMicrosecond)

TRANSLATE(fields, "SELECT id, amount FROM sales");
// An AND group inside an OR, next to an IN list, gives a nested condition rather than a flat one.
TRANSLATE(where_and_or, "SELECT id FROM sales WHERE (amount > 1 AND quantity < 5) OR store_id IN (1, 2, 3)");
// The computed expression appears both as an output and as the first sort key.
TRANSLATE(computed_and_sort, "SELECT id, amount * quantity FROM sales ORDER BY amount * quantity DESC, id LIMIT 10");
TRANSLATE(distinct, "SELECT DISTINCT store_id, customer_id FROM sales LIMIT 3 OFFSET 2");
// The subquery reads a second table and has a filter of its own.
TRANSLATE(in_subquery, "SELECT id FROM sales WHERE customer_id IN (SELECT id FROM customers WHERE city = 'Oslo')");
// The backticks make each dotted path a single identifier; without them the parser would read
// table and column names.
TRANSLATE(arrays, "SELECT id, `items.price` FROM orders WHERE `items.price` > 5 AND `shipping.address.city` = 'Oslo'");
TRANSLATE(dates,
          "SELECT DATE_ADD(date, INTERVAL 1 DAY), YEAR(date) FROM sales WHERE date >= CAST('2020-01-01' AS DATE)");
// The outer filter uses x, a name that exists only as the inner query's alias for amount.
TRANSLATE(derived_table, "SELECT x FROM (SELECT amount AS x FROM sales WHERE quantity > 2) AS d WHERE x > 5");
TRANSLATE(insert_select, "INSERT INTO sales_copy SELECT id AS ident, amount * 2 AS doubled FROM sales");
// HAVING repeats an aggregate from the select list, so the filter applies to groups, not rows.
TRANSLATE(group_having, "SELECT store_id, SUM(amount), COUNT(*) FROM sales GROUP BY store_id HAVING SUM(amount) > 100");
TRANSLATE(window, "SELECT id, RANK() OVER (PARTITION BY store_id ORDER BY amount DESC) FROM sales");
TRANSLATE(like_case,
          "SELECT CASE WHEN amount > 10 THEN 'big' ELSE 'small' END FROM sales WHERE `payment.method` LIKE 'card%'");
// Star-schema reports: the fact table joined to one to three dimensions, filtered on their
// attributes and grouped by them.
TRANSLATE(star_one_dimension,
          "SELECT SUM(amount * quantity) FROM sales, stores WHERE store_id = stores.id AND region = 'North' "
          "AND quantity BETWEEN 1 AND 3");
// The join conditions stand in WHERE among the ordinary filters, and the sort key is the alias of
// an aggregate.
TRANSLATE(star_two_dimensions,
          "SELECT region, category, SUM(amount) AS revenue FROM sales, stores, products WHERE store_id = stores.id "
          "AND product_id = products.id AND brand IN ('a', 'b') GROUP BY region, category ORDER BY revenue DESC");
// The same kind of report with explicit JOIN ... ON, where the conditions arrive apart from the
// filter on c.vip.
TRANSLATE(star_three_dimensions,
          "SELECT country, region, category, SUM(amount - discount) FROM sales JOIN customers c ON customer_id = c.id "
          "JOIN stores s ON store_id = s.id JOIN products p ON product_id = p.id WHERE c.vip = 1 "
          "GROUP BY country, region, category");

}  // namespace

// The benchmarks above are registered before main starts, but their bodies run only after the
// helper has started the engine.
int main(int argc, char** argv) { return run_engine_benchmarks(argc, argv); }
