// The generator's grouping, window, derived-table and join forms over the star of sales
// with customers, products and stores.
#include "statement_generator.h"

namespace tarnelsql::test {

namespace {

// Each text is already qualified, so a statement using on or column has to name the fact table s
// and the dimension by this very alias.
struct dimension {
    std::string table, alias, on, column;
};

const std::vector<dimension> dimensions = {
    {"customers", "c", "s.customer_id = c.id", "c.city"},
    {"products", "p", "s.product_id = p.id", "p.category"},
    {"stores", "st", "s.store_id = st.id", "st.region"},
};

// derived_star() cuts the qualifier off with substr(2), so an entry here must start with a
// one-letter alias and a dot.
const std::vector<std::string> fact_columns = {"s.store_id", "s.product_id", "s.quantity", "s.amount"};
const std::vector<std::string> aggregates = {"SUM", "COUNT", "MIN", "MAX", "AVG"};
const std::vector<std::string> window_functions = {"RANK()", "ROW_NUMBER()", "DENSE_RANK()"};

}  // namespace

std::string statement_generator::row_shape() {
    switch (pick(6)) {
        case 0: return window_over_groups();
        case 1: return window_over_dimension();
        case 2: return derived_star();
        case 3: return aggregate_after_join();
        case 4: return left_join_where();
        default: return range_join_alike();
    }
}

// The text of inner is reused in the window, the select list and HAVING, so they name the same
// aggregate. With key s.store_id and inner SUM(s.amount) it can give SELECT s.store_id, RANK()
// OVER (ORDER BY SUM(s.amount)) AS w FROM sales s GROUP BY s.store_id.
std::string statement_generator::window_over_groups() {
    const std::string key = one_of(fact_columns);
    // The star is drawn apart from the function name, so SUM(*) can come out as well as COUNT(*).
    const std::string inner = one_of(aggregates) + "(" + (chance(30) ? "*" : one_of(fact_columns)) + ")";
    std::string window;
    if (chance(50)) {
        window = one_of(window_functions) + " OVER (ORDER BY " + inner + (chance(50) ? " DESC" : "") + ")";
    } else {
        // An aggregate over an aggregate, such as SUM(MAX(s.amount)) OVER (): the inner one is
        // taken per group, the outer one over the groups.
        window = one_of(aggregates) + "(" + inner + ") OVER (" + (chance(50) ? "ORDER BY " + key : "") + ")";
    }
    std::string from = "sales s";
    if (chance(40)) {
        const dimension& d = one_of(dimensions);
        from += " JOIN " + d.table + " " + d.alias + " ON " + d.on;
    }
    std::string sql =
        "SELECT " + key + (chance(40) ? ", " + inner + " AS a" : "") + ", " + window + " AS w FROM " + from;
    if (chance(90)) sql += " GROUP BY " + key;
    if (chance(30)) sql += " HAVING " + inner + " > 1";
    // MAX(s.amount) may stand nowhere else in the statement, so the sort can need a value that is
    // not selected.
    if (chance(40))
        sql += one_of(std::vector<std::string>{" ORDER BY w", " ORDER BY MAX(s.amount) DESC", " ORDER BY " + key});
    return sql;
}

std::string statement_generator::window_over_dimension() {
    const dimension& d = one_of(dimensions);
    // Both forms read the joined table's id, so the window depends on the join; under LEFT JOIN an
    // unmatched sale brings NULL into it.
    const std::string argument = chance(50) ? d.alias + ".id" : "s.quantity + " + d.alias + ".id";
    std::string over = chance(50) ? "PARTITION BY " + one_of(fact_columns) : "";
    // The space is added only after a PARTITION BY. With neither part drawn the window is OVER (),
    // the whole result.
    if (chance(30)) over += std::string(over.empty() ? "" : " ") + "ORDER BY s.id";
    const std::string select = "SELECT s.id, " + one_of(aggregates) + "(" + argument + ") OVER (" + over +
                               ") AS w FROM sales s " + (chance(30) ? "LEFT " : "") + "JOIN " + d.table + " " +
                               d.alias + " ON " + d.on;
    return chance(30) ? "SELECT t.id, t.w FROM (" + select + ") t" : select;
}

std::string statement_generator::derived_star() {
    const dimension& d = one_of(dimensions);
    if (chance(50)) {
        // The inner FROM gives sales no alias, hence the bare names. The two columns are drawn
        // separately: SELECT t.amount FROM (SELECT * FROM sales GROUP BY store_id) t.
        return "SELECT t." + one_of(fact_columns).substr(2) + " FROM (SELECT * FROM sales GROUP BY " +
               one_of(fact_columns).substr(2) + ") t";
    }
    // The star takes in the id of both tables, so t holds two columns of that name.
    const std::string inner = "SELECT * FROM sales s JOIN " + d.table + " " + d.alias + " ON " + d.on;
    // Aliases differ in length, so the dot is searched for: st.region gives region, p.category
    // gives category.
    const std::string column = d.column.substr(d.column.find('.') + 1);
    if (chance(50)) return "SELECT t." + column + ", COUNT(*) FROM (" + inner + ") t GROUP BY t." + column;
    return "SELECT t." + column + " FROM (" + inner + ") t";
}

// The aggregate appears in HAVING and ORDER BY but not in the select list, so it must be computed
// for the group without being returned.
std::string statement_generator::aggregate_after_join() {
    const dimension& d = one_of(dimensions);
    const std::string aggregate =
        one_of(aggregates) + "(" + one_of(fact_columns) + (chance(30) ? " * " + d.alias + ".id" : "") + ")";
    std::string sql = "SELECT " + d.column + " FROM sales s JOIN " + d.table + " " + d.alias + " ON " + d.on +
                      " GROUP BY " + d.column;
    // The OR ties a group's aggregate to its key, so the condition cannot be tested before
    // grouping.
    if (chance(50)) sql += " HAVING " + aggregate + " > 2" + (chance(30) ? " OR " + d.column + " < 'M'" : "");
    // The group key comes last as a tie-break: it differs between groups, so the order is
    // complete.
    if (chance(70)) sql += " ORDER BY " + aggregate + (chance(50) ? " DESC" : "") + ", " + d.column;
    if (chance(30)) sql += " LIMIT 3";
    return sql;
}

std::string statement_generator::left_join_where() {
    const dimension& d = one_of(dimensions);
    const std::string outer = d.alias + ".id";
    // Some conditions drop an unmatched sale, as NULL > s.id is not true; others can keep it, as
    // IS NULL does, or the OR forms through their sales side.
    const std::vector<std::string> conditions = {
        outer + " > s.id",
        outer + " = s.store_id",
        "s.id BETWEEN " + outer + " AND " + outer + " + 5",
        "NOT (" + outer + " < s.quantity)",
        d.column + " = 'x'",
        outer + " IS NULL",
        // NULL for a missing column inside NOT, OR, IN, LIKE and arithmetic; <=> never NULL
        "NOT (" + outer + " BETWEEN s.quantity AND s.store_id)",
        outer + " <=> s.quantity",
        outer + " NOT IN (1, 2)",
        d.column + " NOT LIKE 'a%'",
        outer + " <> 5 OR s.quantity = 1",
        outer + " + 1 > s.quantity",
        "NOT (" + outer + " > 3 AND s.store_id = 1)",
        outer + " > 3 OR " + d.column + " = 'a'",
        "IF(" + outer + " < 3, 1, 0) = 1",
        outer + " NOT IN (SELECT id FROM orders)",
    };
    std::string sql = "SELECT s.id, " + outer + " FROM sales s LEFT JOIN " + d.table + " " + d.alias + " ON " + d.on +
                      " WHERE " + one_of(conditions);
    // AND binds tighter than OR and the conditions carry no outer parentheses, so after a OR b
    // this reads as a OR (b AND c).
    if (chance(30)) sql += " AND " + one_of(conditions);
    return sql;
}

std::string statement_generator::range_join_alike() {
    const dimension& d = one_of(dimensions);
    // The two factors differ only in the seventh decimal: cut to six, both would read 0.000000 and
    // two different bounds would look the same. The backquotes keep the dot inside one column
    // name.
    const std::vector<std::string> bounded = {"s.quantity * 0.0000001", "s.quantity * 0.0000002", "s.id", "s.amount",
                                              "s.`payment.method`"};
    std::string on = d.on;
    // At least one range condition follows the equality, and the same value may be drawn again.
    for (std::size_t i = 0, n = 1 + pick(3); i < n; ++i) {
        const std::string value = one_of(bounded);
        on += " AND " + (chance(30) ? value + " BETWEEN " + d.alias + ".id AND " + d.alias + ".id + 9"
                                    : value + (chance(50) ? " < " : " >= ") + d.alias + ".id");
    }
    return "SELECT s.id FROM sales s JOIN " + d.table + " " + d.alias + " ON " + on +
           (chance(30) ? " GROUP BY s.id" : "");
}

}  // namespace tarnelsql::test
