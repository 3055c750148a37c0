// The generator's statements over the differential test's fixture: the star of sales with
// customers, products and stores, their plain (non-array) columns only, each expression of a
// known type, so that MariaDB accepts the statement and its rows do not depend on the order a
// server happens to read them in.
#include "statement_generator.h"

#include <boost/algorithm/string/join.hpp>

namespace tarnelsql::test {

namespace {

using boost::algorithm::join;

// Writes random SQL text over four related tables. fixture_statement draws a form; the builder of
// that form first calls fixture_from, which writes the FROM clause and records its tables in a
// scope, then hands the scope to typed_expression and fixture_condition, so that expressions name
// columns in reach. These two call each other and carry a depth that ends the recursion. A letter
// steers what they produce: i integer, f real, t text, d date, b truth value. Random draws decide
// the text, so adding or moving one changes the statements a seed gives.
const std::vector<statement_generator::typed_table> fixture_tables = {
    {"sales",
     "s",
     {{"id", 'i'},
      {"date", 'd'},
      {"customer_id", 'i'},
      {"product_id", 'i'},
      {"store_id", 'i'},
      {"quantity", 'i'},
      {"amount", 'f'},
      {"discount", 'f'},
      {"`payment.method`", 't'}}},
    {"customers",
     "c",
     {{"id", 'i'}, {"name", 't'}, {"email", 't'}, {"city", 't'}, {"country", 't'}, {"birth_date", 'd'}, {"vip", 'b'}}},
    {"products",
     "p",
     {{"id", 'i'}, {"name", 't'}, {"category", 't'}, {"brand", 't'}, {"price", 'f'}, {"discontinued", 'b'}}},
    {"stores", "st", {{"id", 'i'}, {"name", 't'}, {"city", 't'}, {"region", 't'}, {"opened", 'd'}}},
};

// How a dimension joins the fact.
const std::vector<std::string> join_keys = {"", "s.customer_id = c.id", "s.product_id = p.id", "s.store_id = st.id"};

const std::vector<std::string> int_literals = {"0", "1", "2", "3", "-1", "10", "100", "2147483647"};
const std::vector<std::string> real_literals = {"0.5", "1.5", "2.25", "-0.25", "10.0", "0.06", "1e3"};
// Some of these are read as numbers when compared with one: ' 7' gives 7 and '3abc' gives 3, while
// 'x' and '' give 0. 'card' and 'Card' differ in case alone.
const std::vector<std::string> text_literals = {"'card'", "'Card'", "'x'",     "''",      "'3'",
                                                "' 7'",   "'3abc'", "'Paris'", "'alice'", "'Tools'"};
const std::vector<std::string> date_literals = {
    "'2021-03-04'", "'2021-03-04 05:06:07'", "'2020-01-01'", "'2022-07-15 08:30:00'",
    "'2023'",       "'2021/03/04'",          "'20210304'",   "'21-03-04'"};
// '' matches empty text alone and '%' any text that is not NULL. '2021-03%' suits dates, which a
// LIKE condition may also receive.
const std::vector<std::string> like_patterns = {"'c%'", "'%a%'", "'_a%'", "'C%'", "'%'", "''", "'3%'", "'2021-03%'"};
const std::vector<std::string> compare_words = {"=", "<>", "<", "<=", ">", ">=", "<=>"};
const std::vector<std::string> date_formats = {"'%Y-%m-%d'", "'%d/%m/%Y %H:%i'", "'%y %b %a'",
                                               "'%W %M %D'", "'%h:%i %p'",       "'%j %U'"};

}  // namespace

// Repeated labels weight the draws. A SELECT without grouping takes 8 of the 20 numbers: 0 to 4,
// and 17 to 19 through default, where a further chance(30) decides on DISTINCT.
std::string statement_generator::fixture_statement() {
    switch (pick(20)) {
        case 0:
        case 1:
        case 2: return fixture_select(false);
        case 3:
        case 4: return fixture_select(true);
        case 5:
        case 6:
        case 7: return fixture_grouped();
        case 8:
        case 9: return fixture_window();
        case 10:
        case 11: return fixture_union();
        case 12: return fixture_derived();
        case 13: return fixture_insert();
        case 14:
        case 15: return conversion_statement();
        case 16: return row_shape();
        default: return fixture_select(chance(30));
    }
}

// Appends the tables it names to the caller's scope, which should come in empty, and leaves at
// least one there; typed_column relies on that when it takes the front. The pointers refer to
// elements of fixture_tables, which is const, so they stay valid.
std::string statement_generator::fixture_from(scope_t& tables) {
    if (chance(55)) {
        const typed_table& t = fixture_tables[chance(60) ? 0 : 1 + pick(3)];
        tables.push_back(&t);
        return t.name + " " + t.alias;
    }
    tables.push_back(&fixture_tables[0]);
    std::string from = "sales s";
    // Starts at 1 because sales is already in. join_keys runs parallel to fixture_tables: i = 2
    // gives JOIN products p ON s.product_id = p.id. When no dimension is drawn, the clause stays
    // "sales s".
    for (std::size_t i = 1; i < fixture_tables.size(); ++i) {
        if (!chance(45)) continue;
        tables.push_back(&fixture_tables[i]);
        from += std::string(chance(35) ? " LEFT JOIN " : " JOIN ") + fixture_tables[i].name + " " +
                fixture_tables[i].alias + " ON " + join_keys[i];
    }
    return from;
}

// Draws among the columns of the type in all tables of the scope, written with their alias. If
// there is none it falls back to an integer: b with stores alone gives st.id. The fallback goes
// one call deep at most, because type i returns without another. Names keep their backticks, so
// s.`payment.method` is one column with a dot in its name.
std::string statement_generator::typed_column(const scope_t& tables, char type) {
    std::vector<std::string> found;
    for (const typed_table* t : tables)
        for (const auto& [name, column_type] : t->columns)
            if (column_type == type) found.push_back(t->alias + "." + name);
    // Every table has an integer id; a literal would read as a position in GROUP BY.
    if (found.empty()) return type == 'i' ? tables.front()->alias + ".id" : typed_column(tables, 'i');
    return one_of(found);
}

std::string statement_generator::typed_literal(char type) {
    switch (type) {
        case 'i': return one_of(int_literals);
        case 'f': return one_of(real_literals);
        case 't': return one_of(text_literals);
        // Cast, so that the expression has the type asked for; a quoted date alone is a text in
        // SQL.
        case 'd': return "CAST(" + one_of(date_literals) + " AS DATETIME)";
        default: return chance(50) ? "TRUE" : "FALSE";
    }
}

// Returns a leaf, mostly a column, or a function or operator whose operands come from further
// calls one level down. From depth 0, levels 0 to 2 can nest and level 3 is always a leaf; callers
// that start at 1 get smaller expressions. Operators add no parentheses, so SQL precedence
// regroups the parts: s.id + s.quantity multiplied by 2 comes out as s.id + s.quantity * 2.
std::string statement_generator::typed_expression(const scope_t& tables, char type, int depth) {
    const auto e = [&](char t) { return typed_expression(tables, t, depth + 1); };
    if (depth > 2 || chance(45)) return chance(85) ? typed_column(tables, type) : typed_literal(type);
    switch (type) {
        case 'i':
            switch (pick(16)) {
                case 0: return e('i') + " + " + e('i');
                case 1: return e('i') + " - " + e('i');
                case 2: return e('i') + " * " + e('i');
                case 3: return "ABS(" + e('i') + ")";
                // The divisor is a constant here and in the MOD case, so it is never zero. The /
                // of type f draws its divisor freely and can yield NULL.
                case 4: return e('i') + " DIV 2";
                case 5: return e('i') + " MOD 3";
                case 6: return "LENGTH(" + e('t') + ")";
                case 7:
                    return one_of(std::vector<std::string>{"YEAR(", "MONTH(", "DAY(", "HOUR(", "DAYOFWEEK(",
                                                           "DAYOFYEAR(", "MINUTE(", "QUARTER("}) +
                           e('d') + ")";
                case 8: return one_of(std::vector<std::string>{"FLOOR(", "CEIL(", "ROUND("}) + e('f') + ")";
                case 9: return "CAST(" + e(chance(50) ? 'f' : 't') + " AS SIGNED)";
                case 10: return "IF(" + fixture_condition(tables, depth + 1) + ", " + e('i') + ", " + e('i') + ")";
                case 11:
                    return "CASE WHEN " + fixture_condition(tables, depth + 1) + " THEN " + e('i') + " ELSE " + e('i') +
                           " END";
                case 12: return one_of(std::vector<std::string>{"COALESCE(", "IFNULL("}) + e('i') + ", " + e('i') + ")";
                case 13: return "GREATEST(" + e('i') + ", " + one_of(int_literals) + ")";
                case 14: return "DATEDIFF(" + e('d') + ", " + e('d') + ")";
                default: return "LOCATE(" + one_of(text_literals) + ", " + e('t') + ")";
            }
        case 'f':
            switch (pick(9)) {
                case 0: return e('f') + " + " + e('f');
                case 1: return e('f') + " * " + e(chance(50) ? 'i' : 'f');
                case 2: return e('f') + " - " + e('i');
                case 3: return e(chance(50) ? 'i' : 'f') + " / " + e(chance(50) ? 'i' : 'f');
                case 4: return "ROUND(" + e('f') + ", " + one_of(std::vector<std::string>{"0", "1", "2", "-1"}) + ")";
                case 5: return "ABS(" + e('f') + ")";
                case 6: return "SQRT(ABS(" + e('f') + "))";
                case 7: return "CAST(" + e(chance(50) ? 'i' : 't') + " AS DOUBLE)";
                default: return "COALESCE(" + e('f') + ", " + e('f') + ")";
            }
        case 't':
            switch (pick(14)) {
                case 0: return one_of(std::vector<std::string>{"UPPER(", "LOWER(", "TRIM(", "REVERSE("}) + e('t') + ")";
                case 1:
                    return "CONCAT(" + e('t') + ", " + e(chance(50) ? 't' : one_of(std::vector<char>{'i', 'f', 'd'})) +
                           ")";
                case 2:
                    // Start 0 gives an empty text and -2 counts from the end; a length of 0 or -1
                    // also gives an empty text. SUBSTR('card', -2, 1) is 'r'.
                    return "SUBSTR(" + e('t') + ", " + one_of(std::vector<std::string>{"1", "2", "0", "-2"}) +
                           (chance(50) ? ", " + one_of(std::vector<std::string>{"1", "3", "0", "-1"}) : "") + ")";
                case 3:
                    return one_of(std::vector<std::string>{"LEFT(", "RIGHT("}) + e('t') + ", " +
                           one_of(std::vector<std::string>{"1", "2", "0", "-1"}) + ")";
                case 4: return "LTRIM(" + e('t') + ")";
                case 5: return "CONCAT_WS('-', " + e('t') + ", " + e('t') + ")";
                case 6: return "CAST(" + e(chance(50) ? 'i' : 'f') + " AS CHAR)";
                case 7: return "DATE_FORMAT(" + e('d') + ", " + one_of(date_formats) + ")";
                case 8: return "IF(" + fixture_condition(tables, depth + 1) + ", " + e('t') + ", " + e('t') + ")";
                case 9: return "COALESCE(" + e('t') + ", 'none')";
                case 10: return "CONCAT(" + e('t') + ", " + e('i') + ")";
                case 11: return "CASE " + e('t') + " WHEN 'card' THEN 'C' WHEN '' THEN 'empty' ELSE 'other' END";
                default: return "MID(" + e('t') + ", 2, 2)";
            }
        case 'd':
            switch (pick(7)) {
                case 0: return "DATE(" + e('d') + ")";
                case 1:
                    return one_of(std::vector<std::string>{"DATE_ADD(", "DATE_SUB("}) + e('d') + ", INTERVAL " +
                           one_of(std::vector<std::string>{"1", "2", "30", "1.5"}) + " " +
                           one_of(std::vector<std::string>{"DAY", "MONTH", "HOUR", "YEAR", "SECOND", "MINUTE"}) + ")";
                case 2: return e('d') + " + INTERVAL 1 DAY";
                case 3: return "CAST(" + one_of(date_literals) + " AS DATETIME)";
                case 4:
                    // Text and format are drawn apart, so two of the four pairs do not fit, such
                    // as '04/03/2021' with '%Y-%m-%d', and give NULL.
                    return "STR_TO_DATE(" + one_of(std::vector<std::string>{"'2021-03-04'", "'04/03/2021'"}) + ", " +
                           one_of(std::vector<std::string>{"'%Y-%m-%d'", "'%d/%m/%Y'"}) + ")";
                case 5: return "COALESCE(" + e('d') + ", " + e('d') + ")";
                default: return "TIMESTAMPADD(DAY, 3, " + e('d') + ")";
            }
        // Type b has no expressions of its own: a condition serves, one level further down, so
        // that the mutual recursion still ends.
        default: return fixture_condition(tables, depth + 1);
    }
}

std::string statement_generator::fixture_condition(const scope_t& tables, int depth) {
    const char type = one_of(std::vector<char>{'i', 'i', 'f', 't', 't', 'd', 'b'});
    const auto e = [&](char t) { return typed_expression(tables, t, depth + 1); };
    if (depth > 2) return typed_column(tables, type) + " IS NOT NULL";
    switch (pick(16)) {
        case 0: return fixture_condition(tables, depth + 1) + " AND " + fixture_condition(tables, depth + 1);
        // OR gets parentheses because AND binds tighter: without them, x AND y OR z would be read
        // as (x AND y) OR z.
        case 1: return "(" + fixture_condition(tables, depth + 1) + " OR " + fixture_condition(tables, depth + 1) + ")";
        case 2: return "NOT (" + fixture_condition(tables, depth + 1) + ")";
        case 3: return e(type) + (chance(50) ? " IS NULL" : " IS NOT NULL");
        case 4: {
            std::vector<std::string> values;
            for (std::size_t i = 0, n = 1 + pick(3); i < n; ++i)
                values.push_back(typed_literal(chance(20) ? 't' : type == 'b' ? 'i' : type));
            return e(type) + (chance(30) ? " NOT IN (" : " IN (") + join(values, ", ") + ")";
        }
        // The bounds are drawn apart and may be reversed; BETWEEN 100 AND 1 holds for nothing.
        // Type b becomes i, since a condition containing its own AND would run into the AND of
        // BETWEEN.
        case 5:
            return e(type == 'b' ? 'i' : type) + (chance(20) ? " NOT" : "") + " BETWEEN " +
                   typed_literal(type == 'b' ? 'i' : type) + " AND " + typed_literal(type == 'b' ? 'i' : type);
        case 6:
            return e(chance(80) ? 't' : one_of(std::vector<char>{'i', 'f', 'd'})) + (chance(20) ? " NOT" : "") +
                   " LIKE " + one_of(like_patterns);
        case 7:
            // A number or a date against a text, and a text against a number, as clients write them.
            if (type == 'd') return e('d') + " " + one_of(compare_words) + " " + one_of(date_literals);
            // Types i, f and b all take an integer expression here, compared with a text that the
            // server converts: s.quantity = '3abc' is true for 3.
            return e(type == 't' ? 't' : 'i') + " " + one_of(compare_words) + " " +
                   (type == 't' ? one_of(int_literals) : one_of(text_literals));
        // The column stands alone as the condition; with the fallback to an integer id, any value
        // but 0 is true.
        case 8: return typed_column(tables, 'b');
        case 9: {
            const std::string column = typed_column(tables, 'i');
            // The subqueries return integer keys to match the integer column, and do not depend on
            // the outer row. Were there a NULL in the result, NOT IN would be true for no row.
            return column + (chance(30) ? " NOT IN " : " IN ") + "(SELECT " +
                   one_of(std::vector<std::string>{"id FROM customers WHERE vip = 1", "id FROM stores",
                                                   "id FROM products WHERE price > 5", "store_id FROM sales"}) +
                   ")";
        }
        default: return e(type == 'b' ? 'i' : type) + " " + one_of(compare_words) + " " + e(type == 'b' ? 'i' : type);
    }
}

// An ORDER BY of every column by position (the order is then fixed), and maybe a LIMIT.
std::string statement_generator::total_order(std::size_t columns) {
    // columns has to be the length of the select list: a higher position is an error in SQL, and 0
    // would leave ORDER BY without keys.
    std::vector<std::string> keys;
    for (std::size_t i = 1; i <= columns; ++i) keys.push_back(std::to_string(i) + (chance(30) ? " DESC" : ""));
    // Fisher-Yates shuffle: the last open place swaps with one at or before it, so each position
    // stays in the list exactly once. Three columns may give 3, 1 DESC, 2.
    for (std::size_t i = keys.size(); i > 1; --i) std::swap(keys[i - 1], keys[pick(i)]);
    // LIMIT appears only behind the full ordering. Rows that tie on all columns are identical, so
    // it does not matter which of them the limit cuts off.
    return " ORDER BY " + join(keys, ", ") +
           (chance(50) ? " LIMIT " + one_of(std::vector<std::string>{"1", "5", "20"}) + (chance(30) ? " OFFSET 2" : "")
                       : "");
}

// FROM is built before the select list, although it is printed after it, because the list needs
// the scope. The other builders keep this order too.
std::string statement_generator::fixture_select(bool distinct) {
    scope_t tables;
    const std::string from = fixture_from(tables);
    std::vector<std::string> items;
    for (std::size_t i = 0, n = 1 + pick(3); i < n; ++i)
        items.push_back(typed_expression(tables, one_of(std::vector<char>{'i', 'f', 't', 'd', 'b', 'i', 't'}), 0) +
                        " AS c" + std::to_string(i));
    std::string sql = "SELECT " + std::string(distinct ? "DISTINCT " : "") + join(items, ", ") + " FROM " + from;
    if (chance(70)) sql += " WHERE " + fixture_condition(tables, 0);
    if (chance(30)) sql += total_order(items.size());
    return sql;
}

std::string statement_generator::fixture_grouped() {
    scope_t tables;
    const std::string from = fixture_from(tables);
    std::vector<std::string> keys, items;
    for (std::size_t i = 0, n = 1 + pick(2); i < n; ++i)
        keys.push_back(chance(80) ? typed_column(tables, one_of(std::vector<char>{'i', 't', 't', 'd', 'b'}))
                                  : typed_expression(tables, one_of(std::vector<char>{'i', 't'}), 1));
    // The keys are repeated in the select list as the same text, so each selected item is a
    // grouping key or an aggregate, as strict grouping requires.
    items = keys;
    for (std::size_t i = 0, n = 1 + pick(2); i < n; ++i) items.push_back(fixture_aggregate(tables));
    std::string sql = "SELECT " + join(items, ", ") + " FROM " + from;
    if (chance(50)) sql += " WHERE " + fixture_condition(tables, 1);
    sql += " GROUP BY " + join(keys, ", ");
    if (chance(35))
        sql += " HAVING " + fixture_aggregate(tables) + " " + one_of(compare_words) + " " + one_of(int_literals);
    if (chance(30)) sql += total_order(items.size());
    return sql;
}

std::string statement_generator::fixture_aggregate(const scope_t& tables) {
    const char type = one_of(std::vector<char>{'i', 'f', 't', 'd'});
    // Drawn before the form is known, so some forms leave it unused. SUM and AVG draw a numeric
    // argument of their own.
    const std::string argument = typed_expression(tables, type, 1);
    switch (pick(8)) {
        case 0: return "COUNT(*)";
        case 1: return "COUNT(" + argument + ")";
        case 2: return "COUNT(DISTINCT " + argument + ")";
        case 3: return "SUM(" + typed_expression(tables, chance(50) ? 'i' : 'f', 1) + ")";
        case 4: return "AVG(" + typed_expression(tables, chance(50) ? 'i' : 'f', 1) + ")";
        case 5: return "MIN(" + argument + ")";
        case 6: return "MAX(" + argument + ")";
        // Counts the rows of a group that meet the condition; false and NULL both add 0.
        default: return "SUM(CASE WHEN " + fixture_condition(tables, 1) + " THEN 1 ELSE 0 END)";
    }
}

std::string statement_generator::fixture_window() {
    scope_t tables;
    const std::string from = fixture_from(tables);
    const std::string key = typed_column(tables, one_of(std::vector<char>{'i', 't', 'd'}));
    const std::string order = typed_column(tables, one_of(std::vector<char>{'i', 'f', 'd'}));
    std::string function;
    std::string over;
    switch (pick(4)) {
        case 0:
            // Ties share a rank, so the ranks do not depend on the order of equal rows.
            function = one_of(std::vector<std::string>{"RANK()", "DENSE_RANK()"});
            over = (chance(50) ? "PARTITION BY " + key + " " : "") + "ORDER BY " + order + (chance(50) ? " DESC" : "");
            break;
        case 1:
            // Without ORDER BY in OVER each row gets the value of its whole partition, so no row
            // order matters.
            function = one_of(std::vector<std::string>{"SUM(", "MIN(", "MAX(", "COUNT(", "AVG("}) +
                       typed_column(tables, chance(50) ? 'i' : 'f') + ")";
            over = "PARTITION BY " + key;
            break;
        case 2:
            // The default frame ends at the current row's last peer: equal keys see the same rows.
            function = one_of(std::vector<std::string>{"SUM(", "COUNT(", "MAX("}) + typed_column(tables, 'i') + ")";
            over = (chance(50) ? "PARTITION BY " + key + " " : "") + "ORDER BY " + order;
            break;
        default:
            function = "COUNT(*)";
            over = chance(50) ? "" : "PARTITION BY " + key;
            break;
    }
    std::string sql = "SELECT " + key + ", " + order + ", " + function + " OVER (" + over + ") AS w FROM " + from;
    if (chance(50)) sql += " WHERE " + fixture_condition(tables, 1);
    if (chance(30)) sql += total_order(3);
    return sql;
}

std::string statement_generator::fixture_union() {
    // Fixed before the members are drawn, since UNION needs the same number of columns in each.
    // Types are not matched, so one column can mix integers, dates and texts.
    const std::size_t columns = 1 + pick(2);
    std::vector<std::string> members;
    for (std::size_t m = 0, n = 2 + pick(2); m < n; ++m) {
        scope_t tables;
        const std::string from = fixture_from(tables);
        std::vector<std::string> items;
        for (std::size_t i = 0; i < columns; ++i) {
            const char type = one_of(std::vector<char>{'i', 'f', 't', 'd', 'i', 't'});
            items.push_back(chance(15) ? "NULL" : typed_expression(tables, type, 1));
        }
        std::string member = "SELECT " + join(items, ", ") + " FROM " + from;
        if (chance(60)) member += " WHERE " + fixture_condition(tables, 1);
        members.push_back(member);
    }
    std::string sql = members[0];
    // Drawn once for the whole chain. ORDER BY comes after the last member and so sorts the
    // combined rows.
    const std::string word = chance(50) ? " UNION ALL " : " UNION ";
    for (std::size_t m = 1; m < members.size(); ++m) sql += word + members[m];
    if (chance(30)) sql += total_order(columns);
    return sql;
}

std::string statement_generator::fixture_derived() {
    scope_t tables;
    const std::string from = fixture_from(tables);
    const std::string a = typed_expression(tables, one_of(std::vector<char>{'i', 't', 'd'}), 1);
    // b stays numeric because the outer WHERE compares it with an integer and the grouped form may
    // sum it.
    const std::string b = typed_expression(tables, one_of(std::vector<char>{'i', 'f'}), 1);
    std::string inner = "SELECT " + a + " AS a, " + b + " AS b FROM " + from;
    if (chance(50)) inner += " WHERE " + fixture_condition(tables, 1);
    // Replaces the plain form entirely, its WHERE included, and keeps the names a and b, so the
    // outer query fits both.
    if (chance(40)) {
        inner = "SELECT " + a + " AS a, " +
                one_of(std::vector<std::string>{"COUNT(*)", "SUM(" + b + ")", "MAX(" + b + ")"}) + " AS b FROM " +
                from + " GROUP BY " + a;
    }
    std::string sql = "SELECT d.a, d.b FROM (" + inner + ") AS d";
    if (chance(50)) sql += " WHERE d.b " + one_of(compare_words) + " " + one_of(int_literals);
    if (chance(30)) sql += total_order(2);
    return sql;
}

std::string statement_generator::fixture_insert() {
    scope_t tables;
    const std::string from = fixture_from(tables);
    // Column names of the target with the type of value each receives. names and items grow
    // together: drawing n and s gives scratch (n, s) with an integer and a text.
    const std::vector<std::pair<std::string, char>> targets = {{"n", 'i'}, {"x", 'f'}, {"s", 't'}, {"d", 'd'}};
    std::vector<std::string> names, items;
    for (const auto& [name, type] : targets) {
        if (!chance(70)) continue;
        names.push_back(name);
        items.push_back(typed_expression(tables, type, 1));
    }
    // With no column drawn the select list would be empty, which is no valid statement.
    if (names.empty()) {
        names.push_back("n");
        items.push_back(typed_column(tables, 'i'));
    }
    // Without a column list the values fill the target's columns by position.
    const std::string target =
        names.size() == targets.size() && chance(50) ? "scratch" : "scratch (" + join(names, ", ") + ")";
    std::string sql = "INSERT INTO " + target + " SELECT " + join(items, ", ") + " FROM " + from;
    if (chance(60)) sql += " WHERE " + fixture_condition(tables, 1);
    return sql;
}

}  // namespace tarnelsql::test
