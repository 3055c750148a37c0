/*
 * Builds random SQL text in the MySQL dialect, some of it ordinary, some odd and some broken. A
 * query grows from its FROM clause: the tables drawn there go into a scope, and later clauses take
 * their column names from that scope so that references can resolve. Clauses, conditions and
 * expressions call each other recursively, and a depth that rises on the way down turns them into
 * plain columns and literals, which ends the recursion. A second group of methods fills fixed
 * shapes over sales and customers, aimed at comparisons and conversions between dates, numbers,
 * texts, truth values and NULL.
 */
#include "statement_generator.h"

#include <boost/algorithm/string/join.hpp>

namespace tarnelsql::test {

namespace {

using boost::algorithm::join;

// Values at and just past the limits of integer and double types, such as 2147483647 and
// 2147483648, next to dates that do not exist, variables and small expressions. Entries are pasted
// into SQL as they stand, so texts carry their own quotes. A doubled backslash here is one
// backslash in the SQL: 'a\\0b' reaches the parser as backslash and zero, not as a zero byte.
const std::vector<std::string> literals = {
    "0",
    "1",
    "-1",
    "42",
    "2147483647",
    "2147483648",
    "-2147483649",
    "4294967297",
    "9223372036854775807",
    "-9223372036854775808",
    "18446744073709551615",
    "18446744073709551616",
    "99999999999999999999999999999",
    "1.5",
    "-0.0000001",
    "0.0000002",
    "1e308",
    "-1.7976931348623157e308",
    "4.9e-324",
    "1e-400",
    "0.1e1",
    "''",
    "'x'",
    "'it''s'",
    "'a\\'b'",
    "'a\\0b'",
    "'line\\nbreak'",
    "'tab\\tand\\\\slash'",
    "'%_\\%'",
    "'\"quoted\"'",
    "'ünïcødé'",
    "'日本'",
    "'$where'",
    "'{\"$gt\": 1}'",
    "'2020-01-01'",
    "'2020-02-30'",
    "'0000-00-00'",
    "'9999-12-31 23:59:59.999999'",
    "DATE '2020-02-29'",
    "TIMESTAMP '2020-01-01 10:00:00'",
    "TIME '25:61:00'",
    "NULL",
    "TRUE",
    "FALSE",
    "X'41'",
    "0x7fffffffffffffffff",
    "b'101'",
    "@v",
    "@maxTimeMS",
    "@groupFirst",
    "@@version",
    "@@session.sql_mode",
    "_utf8mb4'x'",
    "N'x'",
    "'x' COLLATE utf8mb4_bin",
    "-(-(1))",
    "--1",
};

// Each name carries its own backticks, because callers paste it unquoted as a column, a column
// alias or a table alias. Inside backticks a dot belongs to the name, and a doubled backtick
// stands for one. The last three names are 64, 65 and 300 characters long without their quotes;
// MySQL allows 64 in an identifier and 256 in an alias.
const std::vector<std::string> odd_identifiers = {
    "`$where`",
    "`$ROOT`",
    "`a.b.c`",
    "`x y`",
    "`ünïcødé`",
    "`日本`",
    "`a``b`",
    "`.`",
    "`a.`",
    "`.a`",
    "`a..b`",
    "``",
    "`$`",
    "`_0000`",
    "`*`",
    "`kxrv_bson_`",
    "`KXRV_BSON_`",
    "`#2`",
    "`a$b`",
    "`items.$price`",
    "`tags[]`",
    "`select`",
    "`null`",
    "`1e5`",
    "`'`",
    "`\"`",
    "`\\`",
    "`||`",
    "`" + std::string(64, 'w') + "`",
    "`" + std::string(65, 'l') + "`",
    "`" + std::string(300, 'v') + "`",
};

// The last three are compound units, which MySQL takes after INTERVAL and in EXTRACT but not in
// TIMESTAMPDIFF. All three uses draw from this one list, so some statements are refused for their
// unit alone.
const std::vector<std::string> date_units = {"MICROSECOND", "SECOND",   "MINUTE",     "HOUR",
                                             "DAY",         "WEEK",     "MONTH",      "QUARTER",
                                             "YEAR",        "DAY_HOUR", "YEAR_MONTH", "HOUR_SECOND"};

const std::vector<std::string> casts = {"SIGNED", "UNSIGNED",      "CHAR",   "CHAR(3)", "DATE",  "DATETIME",
                                        "TIME",   "DECIMAL(10,2)", "DOUBLE", "BINARY",  "FLOAT", "INTEGER"};

// The last one is the null-safe equality: NULL <=> NULL is 1, where NULL = NULL is NULL.
const std::vector<std::string> comparisons = {"=", "<>", "!=", "<", "<=", ">", ">=", "<=>"};

// Callers must put spaces around the operator, since DIV and MOD are words and would otherwise run
// into their operands.
const std::vector<std::string> arithmetic = {"+", "-", "*", "/", "DIV", "%", "MOD", "|", "&", "^", "<<", ">>"};

// Shared by LIKE and REGEXP. Signs such as [ ] * ^ $ are plain characters to LIKE but operators to
// REGEXP, while % and _ are wildcards to LIKE only.
const std::vector<std::string> patterns = {"'a%'", "'%x_'", "'%'", "''", "'\\%'", "'[a]*'", "'%\\\\'", "'^$.*+?()'"};

const std::vector<std::string> date_formats = {
    "'%Y-%m-%d'", "'%X %V %a'", "'%%'", "'%'", "'%Q%'", "'%H:%i:%s.%f'", "'%W %M %D %j %U %u %p %r %T'", "''"};

// Statements of other kinds than SELECT, which the engine parses too.
const std::vector<std::string> other_statements = {
    "SHOW TABLES",
    "SHOW DATABASES",
    "SHOW COLUMNS FROM sales",
    "SET @a = 1",
    "USE archive",
    "UPDATE sales SET amount = 1",
    "DELETE FROM sales WHERE id = 1",
    "INSERT INTO sales (id) VALUES (1)",
    "EXPLAIN SELECT id FROM sales",
    "DO 1",
    "CALL p()",
    "SELECT id INTO @v FROM sales LIMIT 1",
    "CREATE TABLE t2 AS SELECT id FROM sales",
    "DROP TABLE sales",
    "BEGIN",
    "COMMIT",
    "KILL 1",
    "SELECT 1",
    "SELECT 1 FROM DUAL",
    "SELECT @@version_comment LIMIT 1",
    "SELECT * FROM information_schema.tables",
    "SELECT table_name FROM information_schema.tables WHERE table_name LIKE 's%'",
    "SELECT * FROM information_schema.columns WHERE table_schema = 'test' AND table_name = 'sales'",
    "SELECT user FROM mysql.user",
    "VALUES (1, 2)",
    "TABLE sales",
    "SELECT NEXT VALUE FOR s",
    "SELECT * FROM JSON_TABLE('[1]', '$[*]' COLUMNS (a INT PATH '$')) AS j",
    "SELECT * FROM sales FOR SYSTEM_TIME AS OF TIMESTAMP '2020-01-01 00:00:00'",
    "SELECT id FROM sales PARTITION (p0)",
    "HANDLER sales OPEN",
    "SELECT id FROM sales PROCEDURE ANALYSE()",
};

// Statements the parser refuses.
const std::vector<std::string> broken_statements = {
    "",
    " ",
    ";",
    "SELECT",
    "SELECT FROM",
    "SELEKT 1",
    "SELECT 1;;",
    "SELECT 'unterminated",
    "SELECT `unterminated",
    "SELECT \"unterminated",
    "SELECT /* open comment",
    "SELECT 1 FROM sales WHERE",
    "SELECT (((((1",
    "SELECT 1)",
    "SELECT id FROM sales GROUP",
    "SELECT id FROM sales ORDER BY",
    "SELECT id FROM sales LIMIT -1",
    "SELECT id FROM sales LIMIT 'a'",
    "SELECT * FROM",
    "SELECT ``",
    "SELECT id FROM sales WHERE id IN ()",
    "SELECT id FROM sales s JOIN ON",
    "SELECT 1 UNION",
    "INSERT INTO SELECT 1",
    "SELECT 1 +",
    "SELECT CASE END",
    "SELECT id FROM sales WHERE a LIKE",
    "SELECT id FROM sales\nWHERE\n",
    "SELECT\n'multi\nline\n",
    "\xff\xfe\xfd",
    "SELECT \x01\x02",
    std::string("SELECT 1\0 FROM sales", 20),
    "SELECT id FROM a.b.c.d",
    "SELECT 1 FROM sales s, s",
};

}  // namespace

// The order matters: star_join names entries 0 to 4 by index, statement draws an INSERT target
// from the first five, and from_clause treats the last entry as the unknown table. Scopes keep
// pointers into this list, so it must not change after start-up. It is filled during static
// initialization, so a generator must not run from a static initializer in another source file. A
// dot in a table name separates database and table; column names with dots are in backticks to
// stay one name.
const std::vector<statement_generator::table> statement_generator::_tables = {
    {"sales",
     {"id", "date", "customer_id", "product_id", "store_id", "quantity", "amount", "discount", "`payment.method`",
      "tags"}},
    {"customers", {"id", "name", "email", "city", "country", "birth_date", "vip"}},
    {"products", {"id", "name", "category", "brand", "price", "discontinued"}},
    {"stores", {"id", "name", "city", "region", "opened"}},
    {"orders",
     {"id", "customer_id", "ordered_at", "`items.product_id`", "`items.price`", "`items.codes`",
      "`shipping.address.city`"}},
    {"archive.sales", {"id", "amount"}},
    {"test.customers", {"id", "name"}},
    {"nosuch", {"x", "id"}},
};

// Gives a number from 0 to n - 1. The test for zero avoids a remainder by zero, which is
// undefined; the 0 returned then is no valid index into an empty list, so callers that index must
// pass a positive n.
std::size_t statement_generator::pick(std::size_t n) { return n ? _random() % n : 0; }

// The draw lies between 0 and 99, so chance(3) holds for 0, 1 and 2, chance(0) never holds and
// chance(100) always does.
bool statement_generator::chance(int percent) { return static_cast<int>(_random() % 100) < percent; }

// Of twenty equal draws, one gives a statement of another kind, one an INSERT from a query, one a
// WITH query, three a star join and the remaining fourteen a free query, the only one started here
// that may contain a top-level UNION.
std::string statement_generator::statement() {
    switch (pick(20)) {
        case 0: return one_of(other_statements);
        case 1: {
            // Five keeps the target among the tables with undotted, known names; the entries after
            // them are database-qualified or unknown.
            const table& target = _tables[pick(5)];
            return "INSERT INTO " + (chance(50) ? std::string("sales_copy") : target.name) + " " + select(0, false);
        }
        case 2: return "WITH w AS (" + select(1, false) + ") SELECT * FROM w";
        case 3:
        case 4:
        case 5: return star_join();
        default: return select(0, true);
    }
}

// Either takes a statement from the broken list or damages a fresh one by cutting, inserting,
// erasing or appending. The damage works on bytes, so it can split a multi-byte character such as
// the ones in '日本'. Nothing checks that the result is really invalid: a cut may leave a shorter
// statement that still parses.
std::string statement_generator::damaged() {
    if (chance(30)) return one_of(broken_statements);
    std::string text = statement();
    // The zero byte needs the length constructor, because a string built from the literal "\0"
    // would end at once and be empty.
    const std::vector<std::string> tokens = {")",     "(",    "'",  "`",  "\"", ",",  "SELECT", "FROM",
                                             "WHERE", ";",    "/*", "--", "#",  "\\", "\n",     std::string(1, '\0'),
                                             "AND",   "OVER", "."};
    switch (pick(4)) {
        // The length drawn is below the size, so at least one byte is lost and the result may be
        // empty.
        case 0: return text.substr(0, pick(text.size()));
        // The + 1 lets the token land after the last byte too; a position beyond the size would
        // make insert throw.
        case 1: return text.insert(pick(text.size() + 1), one_of(tokens));
        case 2: {
            const std::size_t at = pick(text.size());
            // Removes one to eight bytes. Near the end erase stops at the last byte, so at plus
            // the count may exceed the size.
            return text.erase(at, 1 + pick(8));
        }
        default: return text + " " + one_of(tokens) + " " + one_of(tokens);
    }
}

// A fact table joined to its dimensions, as star-schema reports are written.
std::string statement_generator::star_join() {
    struct dimension {
        const table* source;
        std::string alias, condition;
    };
    const std::vector<dimension> all = {
        {&_tables[1], "c", "s.customer_id = c.id"},
        {&_tables[2], "p", "s.product_id = p.id"},
        {&_tables[3], "st", "s.store_id = st.id"},
    };
    // The fact table is entry 0, and each dimension is added behind it only if it is joined, so
    // columns are drawn only from tables that stand in FROM.
    scope tables{{"s", &_tables[0]}};
    std::string from = "sales s";
    std::vector<std::string> conditions;
    // Drawn once for the whole statement so that the two styles do not mix. In MySQL JOIN binds
    // tighter than the comma, and after "sales s, customers c JOIN products p" an ON clause could
    // not see s.
    const bool comma = chance(60);
    for (const auto& d : all) {
        if (!chance(70)) continue;
        tables.push_back({d.alias, d.source});
        // The rarer form joins by range rather than by key. With whole, unique ids, a sale with
        // s.id 15 meets the dimension rows 5 to 15, up to eleven instead of one.
        const std::string on = chance(10) ? "s.id BETWEEN " + d.alias + ".id AND " + d.alias + ".id + 10" : d.condition;
        if (comma) {
            from += ", " + d.source->name + " " + d.alias;
            // Leaving the condition out now and then gives a cross product: 100 sales and 20
            // customers make 2000 rows.
            if (chance(95)) conditions.push_back(on);
        } else {
            from += std::string(chance(30) ? " LEFT JOIN " : " JOIN ") + d.source->name + " " + d.alias + " ON " + on;
        }
    }
    // The size test makes tables[1] valid below. That entry is the first dimension that was kept,
    // so its alias is st when only stores was drawn.
    if (tables.size() > 1 && chance(20)) {
        // A snowflake: the customer's orders behind the customer.
        tables.push_back({"o", &_tables[4]});
        from += comma ? ", orders o" : " JOIN orders o ON o.customer_id = " + tables[1].alias + ".id";
        if (comma) conditions.push_back("o.customer_id = " + tables[1].alias + ".id");
    }
    for (std::size_t i = 0, n = pick(3); i < n; ++i) conditions.push_back(condition(tables, 2));
    std::vector<std::string> keys, items;
    for (std::size_t i = 0, n = 1 + pick(2); i < n; ++i) keys.push_back(column(tables));
    // The grouping keys are also selected, ahead of the aggregate. When the GROUP BY below is left
    // out, they stand beside an aggregate ungrouped, which MySQL refuses under ONLY_FULL_GROUP_BY.
    items = keys;
    items.push_back(aggregate(tables, 2));
    if (chance(50)) items.push_back("SUM(s.amount * s.quantity) AS revenue");
    std::string sql = "SELECT " + join(items, ", ") + " FROM " + from;
    if (!conditions.empty()) sql += " WHERE " + join(conditions, " AND ");
    if (chance(85)) sql += " GROUP BY " + join(keys, ", ");
    if (chance(20)) sql += " HAVING COUNT(*) > " + literal();
    if (chance(50)) sql += order_by(tables, 2);
    if (chance(30)) sql += limit();
    return sql;
}

// Builds one query from its parts, each optional apart from the select list. The depth is handed
// down to nested parts, and allow_union is false for the arms of a UNION, so set operations do not
// nest directly in one another.
std::string statement_generator::select(int depth, bool allow_union) {
    scope tables;
    // FROM must be built first although it is written later: it fills tables, from which the
    // select list and the other clauses take their aliases and columns. Without FROM the scope
    // stays empty, and column falls back to a few bare names.
    const std::string from = chance(8) ? std::string() : from_clause(depth, tables);
    std::string sql = "SELECT ";
    if (chance(15)) sql += "DISTINCT ";
    if (chance(3)) sql += one_of(std::vector<std::string>{"ALL ", "SQL_NO_CACHE ", "STRAIGHT_JOIN ", "HIGH_PRIORITY "});
    sql += select_list(tables, depth);
    if (!from.empty()) sql += " FROM " + from;
    if (chance(60)) sql += " WHERE " + condition(tables, depth);
    const bool grouped = chance(30);
    if (grouped) {
        std::vector<std::string> keys;
        // Of the keys, 15 in 100 are positions from 0 to 4, 68 are columns and 17 are expressions.
        // Positions count from 1, so 0 is out of range, and so is a number above the length of the
        // select list.
        for (std::size_t i = 0, n = 1 + pick(3); i < n; ++i)
            keys.push_back(chance(15) ? std::to_string(pick(5)) : chance(80) ? column(tables) : expression(tables, 2));
        sql += " GROUP BY " + join(keys, ", ");
        if (chance(3)) sql += " WITH ROLLUP";
    }
    // HAVING also comes without GROUP BY, where the whole result counts as a single group.
    if (grouped ? chance(40) : chance(5))
        sql += " HAVING " + (chance(60) ? aggregate(tables, depth) + " > " + literal() : condition(tables, depth));
    // Drawn independently of the places that write OVER w, so the window may be defined and
    // unused, or used and undefined.
    if (chance(3)) sql += " WINDOW w AS (ORDER BY " + column(tables) + ")";
    if (allow_union && chance(12)) {
        for (std::size_t i = 0, n = 1 + pick(2); i < n; ++i) {
            sql += one_of(
                std::vector<std::string>{" UNION ", " UNION ALL ", " UNION DISTINCT ", " INTERSECT ", " EXCEPT "});
            // An arm is a complete query that may end in its own ORDER BY or LIMIT, which makes
            // the brackets matter. The arms choose their select lists separately, so their column
            // counts can differ.
            sql += chance(20) ? "(" + select(depth + 1, false) + ")" : select(depth + 1, false);
        }
        // The combined result is sorted by position, not by name, since the scope at hand
        // describes only the first arm.
        if (chance(40)) sql += " ORDER BY " + std::to_string(1 + pick(3)) + (chance(50) ? " DESC" : "");
    } else if (chance(40)) {
        sql += order_by(tables, depth);
    }
    if (chance(30)) sql += limit();
    return sql;
}

// Writes the table list and records each table in the scope under the alias the rest of the query
// must use. The text and the scope have to agree, because column trusts the recorded alias. A
// derived table, when drawn, stands alone: the method returns before joins are added.
std::string statement_generator::from_clause(int depth, scope& tables) {
    const auto add_table = [&](std::size_t index) {
        const table& t = index < _tables.size() ? _tables[index] : _tables[pick(_tables.size())];
        // The number is the count of tables so far, giving t0, t1 and so on, so these aliases do
        // not repeat within one FROM clause. Odd names and bare table names can repeat.
        std::string alias = "t" + std::to_string(tables.size());
        if (chance(4)) alias = one_of(odd_identifiers);
        std::string text = t.name;
        if (chance(85)) {
            text += (chance(50) ? " AS " : " ") + alias;
        } else {
            // Without a written alias a table is known by its name after the dot. For
            // archive.sales the dot is at 7, so the alias starts at 8 and is "sales". With no dot
            // find returns npos, and npos + 1 wraps to 0, which keeps the whole name.
            alias = t.name.substr(t.name.find('.') + 1);
        }
        tables.push_back({alias, &t});
        return text;
    };
    if (depth < 2 && chance(10)) {
        // Static because the scope keeps a pointer to it after this method has returned; a local
        // object would leave that pointer dangling.
        static const table derived = {"derived", {"id", "amount", "c"}};
        tables.push_back({"d", &derived});
        // This inner query picks its own columns, so a reference to d.id, d.amount or d.c may find
        // nothing. The form below names its three columns to match the derived table.
        if (chance(30)) return "(" + select(depth + 1, chance(10)) + ") AS d";
        scope inner;
        const std::string inner_from = from_clause(depth + 1, inner);
        // The inner scope is separate, so that the inner query sees only its own tables and the
        // outer one sees only d.
        return "(SELECT " + column(inner) + " AS id, " + expression(inner, depth + 2) + " AS amount, " +
               (chance(50) ? column(inner) : aggregate(inner, depth + 2)) + " AS c FROM " + inner_from +
               (chance(50) ? " WHERE " + condition(inner, depth + 2) : "") + ") AS d";
    }
    // The unknown table, last in the list, comes rarely.
    const auto any_table = [&] { return chance(3) ? _tables.size() - 1 : pick(_tables.size() - 1); };
    // Half of the queries start at sales; the rest draw from the whole list, which includes sales
    // again.
    std::string from = add_table(chance(50) ? 0 : any_table());
    const std::size_t joins = chance(50) ? 0 : 1 + pick(4);
    for (std::size_t i = 0; i < joins; ++i) {
        const std::size_t kind = pick(10);
        if (kind < 4) {
            from += ", " + add_table(any_table());
            continue;
        }
        if (kind == 4) {
            from += one_of(std::vector<std::string>{" CROSS JOIN ", " NATURAL JOIN ", " NATURAL LEFT JOIN "}) +
                    add_table(any_table());
            continue;
        }
        const std::vector<std::string> words = {" JOIN ",       " INNER JOIN ",   " LEFT JOIN ", " LEFT OUTER JOIN ",
                                                " RIGHT JOIN ", " STRAIGHT_JOIN "};
        from += one_of(words) + add_table(any_table());
        if (chance(8)) {
            from += " USING (id)";
            continue;
        }
        {
            // The newly joined table is last, and size() - 1 leaves it out of the draw, so the
            // left side is an earlier table. At least two tables are in the scope by now, so the
            // range is never empty.
            const scope_entry& left = tables[pick(tables.size() - 1)];
            const scope_entry& right = tables.back();
            std::string on = left.alias + "." + one_of(left.source->columns) + " " +
                             (chance(80) ? std::string("=") : one_of(comparisons)) + " " + right.alias + "." +
                             one_of(right.source->columns);
            if (chance(10))
                on = left.alias + ".id BETWEEN " + right.alias + ".id AND " + right.alias + "." +
                     one_of(right.source->columns);
            // The fixed depth of 2 bounds the recursion: there subquery returns its plain form.
            // With 1 it would open another select, whose FROM clause could come back here at 1
            // again without end.
            if (chance(20)) on += " AND " + condition(tables, 2);
            from += " ON " + on;
        }
    }
    if (chance(3)) from = "(" + from + ")";
    return from;
}

// Gives a lone star or one to four items. Aliases are a plus the position from 0, so the second
// item can become a1; order_by counts on this when it sorts by a0.
std::string statement_generator::select_list(const scope& tables, int depth) {
    if (chance(10)) return "*";
    std::vector<std::string> items;
    for (std::size_t i = 0, n = 1 + pick(4); i < n; ++i) {
        std::string item;
        switch (pick(10)) {
            case 0: item = aggregate(tables, depth); break;
            case 1: item = window_function(tables, depth); break;
            case 2: item = tables.empty() ? literal() : tables[pick(tables.size())].alias + ".*"; break;
            case 3:
            case 4: item = expression(tables, depth); break;
            default: item = column(tables); break;
        }
        // SQL takes no alias after a star, so t0.* must stay bare. Reading back() needs a
        // non-empty item, which each branch above provides.
        const bool star = item.back() == '*';
        if (!star && chance(20)) item += " AS " + (chance(40) ? one_of(odd_identifiers) : "a" + std::to_string(i));
        items.push_back(item);
    }
    return join(items, ", ");
}

// Picks one of sixteen forms and passes depth + 1 to the parts inside. Above depth 3 it gives a
// plain comparison of a column with a literal, so the nesting ends.
std::string statement_generator::condition(const scope& tables, int depth) {
    if (depth > 3) return column(tables) + " = " + literal();
    switch (pick(16)) {
        case 0: return condition(tables, depth + 1) + " AND " + condition(tables, depth + 1);
        // OR is bracketed because it binds looser than AND, and callers put conditions side by
        // side with AND. XOR below has no brackets and also binds looser than AND, so a XOR b
        // followed by AND c is read as a XOR (b AND c).
        case 1: return "(" + condition(tables, depth + 1) + " OR " + condition(tables, depth + 1) + ")";
        case 2: return "NOT (" + condition(tables, depth + 1) + ")";
        case 3:
            return expression(tables, depth + 1) + (chance(30) ? " NOT" : "") + " BETWEEN " + literal() + " AND " +
                   literal();
        case 4: {
            std::vector<std::string> values;
            for (std::size_t i = 0, n = 1 + pick(4); i < n; ++i) values.push_back(literal());
            return column(tables) + (chance(30) ? " NOT" : "") + " IN (" + join(values, ", ") + ")";
        }
        case 5: return column(tables) + (chance(30) ? " IS NOT NULL" : " IS NULL");
        case 6:
            return expression(tables, depth + 1) + (chance(30) ? " NOT" : "") + " LIKE " +
                   (chance(90) ? one_of(patterns) : column(tables)) + (chance(10) ? " ESCAPE '!'" : "");
        case 7:
            return column(tables) +
                   one_of(std::vector<std::string>{" IN ", " NOT IN ", " = ANY ", " > ALL ", " = SOME ", " = "}) + "(" +
                   subquery(depth) + ")";
        case 8: return (chance(30) ? "NOT " : "") + std::string("EXISTS (") + subquery(depth) + ")";
        // A bare column as a condition relies on its truth value: zero is false, other numbers are
        // true and NULL is unknown.
        case 9: return column(tables);
        case 10: return one_of(std::vector<std::string>{"1 = 1", "TRUE", "NULL", "1", "0 = 1", "@v = 1"});
        case 11: return column(tables) + " REGEXP " + one_of(patterns);
        case 12: return "(" + column(tables) + ", " + column(tables) + ") = (" + literal() + ", " + literal() + ")";
        case 13: return condition(tables, depth + 1) + " XOR " + condition(tables, depth + 1);
        default: return expression(tables, depth + 1) + " " + one_of(comparisons) + " " + expression(tables, depth + 1);
    }
}

// A third of the draws go to function calls, the rest to literals, columns, operators, subqueries
// and aggregates. An aggregate can turn up anywhere an expression stands, also in WHERE or inside
// another aggregate, where MySQL refuses it.
std::string statement_generator::expression(const scope& tables, int depth) {
    if (depth > 3) return chance(50) ? column(tables) : literal();
    switch (pick(12)) {
        case 0: return literal();
        case 1:
        case 2: return column(tables);
        // Written without brackets, so SQL precedence decides the grouping: an operand 1 + 2
        // followed by * 3 is read as 1 + (2 * 3).
        case 3: return expression(tables, depth + 1) + " " + one_of(arithmetic) + " " + expression(tables, depth + 1);
        // Before a negative literal this gives --1. MySQL starts a comment at -- only when a space
        // or control character follows, so it reads two minus signs here.
        case 4: return "-" + expression(tables, depth + 1);
        case 5: return "(" + expression(tables, depth + 1) + ")";
        case 6: return "(" + subquery(depth) + ")";
        case 7: return aggregate(tables, depth + 1);
        default: return function_call(tables, depth + 1);
    }
}

// Has no depth test of its own and relies on expression and condition, which it calls one level
// deeper, to stop. Argument types are not matched to the function, so a text can land where a date
// or a number belongs.
std::string statement_generator::function_call(const scope& tables, int depth) {
    // Each call of these two draws a new text, so the arguments within one function differ from
    // each other.
    const auto e = [&] { return expression(tables, depth + 1); };
    const auto c = [&] { return condition(tables, depth + 1); };
    switch (pick(34)) {
        case 0: return "CASE WHEN " + c() + " THEN " + e() + (chance(50) ? " ELSE " + e() : "") + " END";
        case 1:
            return "CASE " + e() + " WHEN " + literal() + " THEN " + e() + " WHEN " + literal() + " THEN " + e() +
                   " END";
        case 2: return "IF(" + (chance(30) ? column(tables) : c()) + ", " + e() + ", " + e() + ")";
        case 3: return "COALESCE(" + e() + (chance(50) ? ", " + e() : "") + ", " + literal() + ")";
        case 4: return "IFNULL(" + e() + ", " + e() + ")";
        case 5: return "NULLIF(" + e() + ", " + e() + ")";
        case 6: return "SUBSTR(" + e() + ", " + literal() + (chance(50) ? ", " + literal() : "") + ")";
        case 7: return "SUBSTRING(" + e() + " FROM " + literal() + " FOR " + literal() + ")";
        case 8: return one_of(std::vector<std::string>{"LEFT(", "RIGHT("}) + e() + ", " + literal() + ")";
        case 9: return "LOCATE(" + e() + ", " + e() + (chance(30) ? ", " + literal() : "") + ")";
        case 10: return "CONCAT(" + e() + ", " + e() + (chance(30) ? ", " + e() : "") + ")";
        case 11:
            return one_of(std::vector<std::string>{"UPPER(",   "LOWER(",          "LENGTH(",  "CHAR_LENGTH(",
                                                   "TRIM(",    "LTRIM(",          "REVERSE(", "ABS(",
                                                   "FLOOR(",   "CEIL(",           "SQRT(",    "SIGN(",
                                                   "HEX(",     "YEAR(",           "MONTH(",   "DAY(",
                                                   "HOUR(",    "DAYOFWEEK(",      "WEEKDAY(", "LAST_DAY(",
                                                   "TO_DAYS(", "UNIX_TIMESTAMP(", "DATE(",    "MD5("}) +
                   e() + ")";
        case 12: return "DATE_FORMAT(" + e() + ", " + one_of(date_formats) + ")";
        case 13:
            return one_of(std::vector<std::string>{"DATE_ADD(", "DATE_SUB(", "ADDDATE(", "SUBDATE("}) + e() +
                   ", INTERVAL " + literal() + " " + one_of(date_units) + ")";
        case 14: return e() + (chance(50) ? " + " : " - ") + "INTERVAL " + literal() + " " + one_of(date_units);
        case 15: return "EXTRACT(" + one_of(date_units) + " FROM " + e() + ")";
        case 16:
            return one_of(std::vector<std::string>{"NOW()", "CURDATE()", "CURRENT_TIMESTAMP", "UTC_TIMESTAMP()",
                                                   "CURTIME()", "RAND()", "UUID()", "PI()", "DATABASE()", "USER()",
                                                   "CONNECTION_ID()", "LAST_INSERT_ID()", "VERSION()"});
        case 17: return "DATEDIFF(" + e() + ", " + e() + ")";
        case 18: return "TIMESTAMPDIFF(" + one_of(date_units) + ", " + e() + ", " + e() + ")";
        case 19: return "CAST(" + e() + " AS " + one_of(casts) + ")";
        case 20:
            return chance(50) ? "CONVERT(" + e() + ", " + one_of(casts) + ")" : "CONVERT(" + e() + " USING utf8mb4)";
        case 21: return "ROUND(" + e() + (chance(50) ? ", " + literal() : "") + ")";
        case 22:
            return one_of(std::vector<std::string>{"POW(", "MOD(", "GREATEST(", "LEAST(", "ATAN2(", "LOG("}) + e() +
                   ", " + e() + ")";
        case 23: return "STR_TO_DATE(" + e() + ", " + one_of(date_formats) + ")";
        case 24: return "FROM_UNIXTIME(" + e() + ")";
        case 25: return "REPLACE(" + e() + ", " + literal() + ", " + literal() + ")";
        case 26: return "CONCAT_WS(" + literal() + ", " + e() + ", " + e() + ")";
        case 27: return "JSON_EXTRACT(" + e() + ", '$.a')";
        case 28: return "INSTR(" + e() + ", " + e() + ")";
        case 29: return "~" + e();
        case 30: return "(" + c() + ")";
        case 31: return e() + " IS " + one_of(std::vector<std::string>{"TRUE", "NOT TRUE", "FALSE", "UNKNOWN"});
        case 32: return "NOSUCH_FUNCTION(" + e() + ")";
        default: return "PASSWORD(" + literal() + ")";
    }
}

// Arguments become plain columns above depth 2 and are expressions before that. The last two of
// the sixteen draws give a simple SUM over a column.
std::string statement_generator::aggregate(const scope& tables, int depth) {
    const auto e = [&] { return depth > 2 ? column(tables) : expression(tables, depth + 1); };
    switch (pick(16)) {
        case 0: return "COUNT(*)";
        case 1: return "COUNT(" + e() + ")";
        case 2: return "COUNT(DISTINCT " + e() + (chance(20) ? ", " + e() : "") + ")";
        case 3: return "SUM(" + e() + ")";
        case 4: return "AVG(" + e() + ")";
        case 5: return "MIN(" + e() + ")";
        case 6: return "MAX(" + e() + ")";
        case 7:
            return one_of(std::vector<std::string>{"STD(", "STDDEV_SAMP(", "VARIANCE(", "VAR_SAMP(", "STDDEV_POP("}) +
                   e() + ")";
        case 8:
            return "GROUP_CONCAT(" + std::string(chance(20) ? "DISTINCT " : "") + e() + (chance(20) ? ", " + e() : "") +
                   (chance(20) ? " ORDER BY " + column(tables) : "") + (chance(20) ? " SEPARATOR ';'" : "") + ")";
        // The depth must be at least 3 here whatever the caller's depth is. At 3 the expressions
        // inside start at 4 and are flat; at 2 they could call aggregate again, which would return
        // to 2 and leave the recursion unbounded.
        case 9: return "SUM(CASE WHEN " + condition(tables, 3) + " THEN 1 ELSE 0 END)";
        case 10: return "COUNT(CASE WHEN " + condition(tables, 3) + " THEN " + column(tables) + " END)";
        case 11: return "SUM(" + column(tables) + " * " + column(tables) + ")";
        case 12: return one_of(std::vector<std::string>{"BIT_AND(", "BIT_OR(", "JSON_ARRAYAGG("}) + e() + ")";
        case 13: return "COUNT(" + e() + ") + SUM(" + e() + ")";
        default: return "SUM(" + column(tables) + ")";
    }
}

// Joins a function to a window whose partition, order and frame are each optional. They must be
// added in that order, which SQL requires.
std::string statement_generator::window_function(const scope& tables, int depth) {
    std::string function;
    switch (pick(12)) {
        case 0: function = "ROW_NUMBER()"; break;
        case 1: function = "RANK()"; break;
        case 2: function = "DENSE_RANK()"; break;
        case 3: function = "PERCENT_RANK()"; break;
        case 4: function = "CUME_DIST()"; break;
        case 5:
            function = "NTILE(" + one_of(std::vector<std::string>{"4", "0", "-1", "18446744073709551615"}) + ")";
            break;
        case 6: function = "LAG(" + column(tables) + ")"; break;
        case 7: function = "FIRST_VALUE(" + column(tables) + ")"; break;
        case 8: function = "COUNT(*)"; break;
        default: function = aggregate(tables, 3); break;
    }
    // Refers to a window by name, which select defines only in a few queries and independently of
    // this choice.
    if (chance(5)) return function + " OVER w";
    std::string over;
    if (chance(60)) over += "PARTITION BY " + column(tables) + (chance(30) ? ", " + column(tables) : "");
    if (chance(70))
        over += std::string(over.empty() ? "" : " ") + "ORDER BY " + column(tables) + (chance(50) ? " DESC" : "");
    if (chance(40)) {
        // Start and end are drawn separately, so the frame can run backwards, as in BETWEEN
        // UNBOUNDED FOLLOWING AND 1 PRECEDING, which MySQL refuses.
        const std::vector<std::string> bounds = {
            "UNBOUNDED PRECEDING", "CURRENT ROW", "UNBOUNDED FOLLOWING",          "1 PRECEDING",
            "3 FOLLOWING",         "0 PRECEDING", "9223372036854775807 FOLLOWING"};
        over += std::string(chance(50) ? " ROWS" : " RANGE") + " BETWEEN " + one_of(bounds) + " AND " + one_of(bounds);
    }
    std::string text = function + " OVER (" + over + ")";
    if (chance(15)) text += " + " + expression(tables, depth + 2);
    return text;
}

// About one reference in twenty is odd or unknown; the others name a column of a table in the
// scope. That is only as good as the scope: a column listed there may still be ambiguous if two
// tables share an alias.
std::string statement_generator::column(const scope& tables) {
    if (chance(1)) return one_of(odd_identifiers);
    if (chance(1)) return "nosuch_column";
    if (chance(1)) return "zz." + std::string(chance(50) ? "id" : "x");
    // Without backticks the dots separate parts, so payment.method asks for column method of a
    // table payment, unlike the quoted name in the table list.
    if (chance(2))
        return one_of(std::vector<std::string>{"payment.method", "shipping.address.city", "items.price",
                                               "test.sales.id", "archive.sales.amount"});
    if (tables.empty()) return one_of(std::vector<std::string>{"id", "amount", "x"});
    const scope_entry& entry = tables[pick(tables.size())];
    const std::string& name = one_of(entry.source->columns);
    // With several tables the alias is needed, since names such as id occur in more than one of
    // them. With a single table it is optional, so both spellings are produced.
    return (tables.size() > 1 || chance(30)) ? entry.alias + "." + name : name;
}

std::string statement_generator::literal() { return one_of(literals); }

// From depth 2 on gives a fixed query instead of a random one. Several callers pass a constant
// depth of 2 or more and depend on this to end.
std::string statement_generator::subquery(int depth) {
    if (depth > 1) return "SELECT id FROM customers";
    return select(depth + 1, false);
}

// Sorts by one to three keys, which may be positions, expressions, constants or columns.
// Expressions start two levels deeper, so from depth 2 on they are a single column or literal.
std::string statement_generator::order_by(const scope& tables, int depth) {
    std::vector<std::string> keys;
    for (std::size_t i = 0, n = 1 + pick(3); i < n; ++i) {
        std::string key;
        switch (pick(6)) {
            case 0: key = std::to_string(pick(6)); break;
            case 1: key = expression(tables, depth + 2); break;
            // The name a0 fits the alias select_list may give its first item. The number
            // 4294967297 is 2^32 + 1, so a position cut to 32 bits would look like a valid 1.
            case 2: key = one_of(std::vector<std::string>{"NULL", "'x'", "1 + 1", "a0", "4294967297"}); break;
            default: key = column(tables); break;
        }
        if (chance(40)) key += chance(50) ? " DESC" : " ASC";
        keys.push_back(key);
    }
    return " ORDER BY " + join(keys, ", ");
}

std::string statement_generator::limit() {
    // Used for both row counts and offsets. Drawn together, their sum can exceed 64 bits:
    // 18446744073709551615 plus 1 does not fit.
    const std::vector<std::string> counts = {
        "0", "1", "10", "2147483647", "2147483648", "9223372036854775807", "18446744073709551615"};
    switch (pick(3)) {
        case 0: return " LIMIT " + one_of(counts);
        case 1: return " LIMIT " + one_of(counts) + " OFFSET " + one_of(counts);
        // In the comma form the offset comes first and the count second, the reverse of the OFFSET
        // form above.
        default: return " LIMIT " + one_of(counts) + ", " + one_of(counts);
    }
}

}  // namespace tarnelsql::test

namespace tarnelsql::test {

namespace {

// Names without a table must occur only in sales, because placed joins sales to customers and a
// name found in both would be ambiguous.
const std::vector<std::string> date_columns = {"date", "customers.birth_date"};
// Besides ordinary dates there are a text with a time of day, the 30th of February and a text that
// is no date.
const std::vector<std::string> date_texts = {"'2023-02-01'", "'2023-01-01 16:10:00'", "'2023-02-30'", "'not a date'",
                                             "''",           "'2023-01-05'"};
const std::vector<std::string> number_columns = {"quantity", "amount", "store_id", "discount"};
const std::vector<std::string> text_columns = {"`payment.method`", "customers.name", "customers.city"};
// Plain texts to SQL, in spite of the dollar sign. '$amount' also contains the name of a real
// sales column, so a text mistaken for a reference would yield numbers.
const std::vector<std::string> dollar_texts = {"'$amount'", "'$'", "'$$ROOT'", "'$b'", "'$where'", "'a$b'"};

}  // namespace

// Draws one of six themes with equal chance. Unlike statement, it uses fixed tables and shallow
// forms, so little else in the statement can fail or hide the comparison being made.
std::string statement_generator::conversion_statement() {
    switch (pick(6)) {
        case 0: return date_against_text();
        case 1: return condition_as_number();
        case 2: return dollar_text();
        case 3: return truth_of_value();
        case 4: return null_comparison();
        default: return cast_form();
    }
}

// A condition over sales joined to its customer, in one of the places a condition stands.
std::string statement_generator::placed(const std::string& condition) {
    // The join gives conditions access to the columns of both tables. Both have an id, hence
    // sales.id in the select lists below.
    const std::string from = " FROM sales JOIN customers ON sales.customer_id = customers.id";
    switch (pick(8)) {
        case 0: return "SELECT sales.id" + from + " WHERE " + condition;
        // The condition is pasted without brackets. An AND inside it still groups first, since OR
        // binds looser.
        case 1: return "SELECT sales.id" + from + " WHERE " + condition + " OR quantity = product_id";
        case 2: return "SELECT " + condition + " AS c" + from;
        case 3: return "SELECT CASE WHEN " + condition + " THEN 1 ELSE 0 END" + from;
        case 4: return "SELECT IF(" + condition + ", 'yes', 'no')" + from;
        // Sums a truth value, which counts the rows where the condition holds; NULL results are
        // skipped.
        case 5: return "SELECT SUM(" + condition + ")" + from;
        case 6: return "SELECT store_id, COUNT(*)" + from + " GROUP BY store_id HAVING " + condition;
        // The condition leaves the inner query as a value of 0, 1 or NULL. The outer test keeps 0
        // and 1 and drops NULL, because NULL <> 5 is not true.
        default: return "SELECT * FROM (SELECT " + condition + " AS f, quantity" + from + ") AS t WHERE t.f <> 5";
    }
}

std::string statement_generator::date_against_text() {
    const std::string column = one_of(date_columns);
    switch (pick(5)) {
        case 0: return placed(column + " BETWEEN " + one_of(date_texts) + " AND " + one_of(date_texts));
        case 1:
            return placed(column + (chance(30) ? " NOT" : "") + " IN (" + one_of(date_texts) + ", " +
                          one_of(date_texts) + ")");
        case 2:
            // Built directly rather than through placed, since MIN needs a group and belongs in
            // HAVING.
            return "SELECT store_id FROM sales GROUP BY store_id HAVING MIN(date) " + one_of(comparisons) + " " +
                   one_of(date_texts);
        case 3: return placed(one_of(date_texts) + " " + one_of(comparisons) + " " + column);
        default: return placed(column + " " + one_of(comparisons) + " " + one_of(date_texts));
    }
}

// Uses the 0 or 1 of a comparison as a number in aggregates, arithmetic and further comparisons.
// For quantities 3, 7 and 9, SUM(quantity > 5) is 0 + 1 + 1 = 2.
std::string statement_generator::condition_as_number() {
    const std::string condition = one_of(number_columns) + " " + one_of(comparisons) + " " + literal();
    switch (pick(6)) {
        case 0:
            return "SELECT " + one_of(std::vector<std::string>{"SUM(", "AVG(", "MIN(", "MAX(", "STD("}) + condition +
                   ") FROM sales";
        case 1:
            // The brackets are required: without them quantity > 1 + amount would compare quantity
            // with the sum.
            return "SELECT (" + condition + ") " + one_of(arithmetic) + " " + one_of(number_columns) + " FROM sales";
        case 2: return "SELECT -(" + condition + ") FROM sales";
        case 3: return placed("(" + condition + ") " + one_of(comparisons) + " " + literal());
        case 4: return "SELECT SUM(" + condition + ") OVER (PARTITION BY store_id) FROM sales";
        default: return placed("customers.vip " + one_of(comparisons) + " " + literal());
    }
}

// The text is drawn once, so a statement that uses it several times repeats the same one bare, as
// a function argument and as a fallback.
std::string statement_generator::dollar_text() {
    const std::string text = one_of(dollar_texts);
    switch (pick(6)) {
        case 0: return "SELECT IF(amount > 5, " + text + ", 'low') FROM sales";
        case 1:
            return "SELECT CONCAT(" + text + ", " + one_of(text_columns) +
                   ") FROM sales JOIN customers ON sales.customer_id = customers.id";
        case 2: return placed(one_of(text_columns) + " " + one_of(comparisons) + " " + text);
        case 3:
            return placed(one_of(text_columns) + (chance(30) ? " NOT" : "") + " IN (" + text + ", " +
                          one_of(dollar_texts) + ")");
        case 4: return "SELECT " + text + ", UPPER(" + text + "), COALESCE(`payment.method`, " + text + ") FROM sales";
        default: return placed(one_of(text_columns) + " LIKE " + text);
    }
}

// Puts numbers, NULL, texts and comparisons where a truth value is expected. With amount 1, amount
// - 1 is 0 and NOT gives 1; with amount 3 it is 2, which is true, and NOT gives 0. NOT NULL stays
// NULL.
std::string statement_generator::truth_of_value() {
    const std::string value =
        one_of(std::vector<std::string>{"LOCATE('x', customers.name)", "quantity + store_id", "quantity", "amount - 1",
                                        "customers.vip", "quantity > 1", "NULL", "0", "2", "'$x'"});
    switch (pick(3)) {
        case 0: return placed("NOT (" + value + ")");
        case 1:
            return placed(value + " IS " +
                          one_of(std::vector<std::string>{"TRUE", "NOT TRUE", "FALSE", "NOT FALSE", "UNKNOWN"}));
        // No brackets here: NOT binds looser than > and + but tighter than AND, so it covers the
        // value and not the second test.
        default: return placed("NOT " + value + " AND quantity > 1");
    }
}

// Comparisons with NULL give NULL, which WHERE treats as not true; <=> is the exception and gives
// 0 or 1.
std::string statement_generator::null_comparison() {
    const std::string column = one_of(number_columns);
    switch (pick(5)) {
        case 0: return placed(column + " " + one_of(comparisons) + " NULL");
        case 1: return placed("NULL " + one_of(comparisons) + " " + column);
        // With (NULL, 5), IN is true for 5 and NULL for 3. NOT IN is then false for 5 and NULL for
        // 3, so it is never true.
        case 2: return placed(column + (chance(50) ? " NOT" : "") + " IN (NULL, " + literal() + ")");
        // One bound can still decide. For NULL AND 5, a quantity of 7 fails the upper bound, so
        // BETWEEN is false and NOT BETWEEN true, while 3 gives NULL both ways.
        case 3: return placed(column + (chance(50) ? " NOT" : "") + " BETWEEN NULL AND " + literal());
        default: return placed(column + " IN (NULL)");
    }
}

std::string statement_generator::cast_form() {
    const std::string value = chance(50) ? one_of(number_columns) : one_of(text_columns);
    // The join is needed because some of the text columns belong to customers.
    const std::string from = " FROM sales JOIN customers ON sales.customer_id = customers.id";
    switch (pick(9)) {
        case 0: return "SELECT CAST(" + (chance(50) ? value : literal()) + " AS " + one_of(casts) + ")" + from;
        case 1: return "SELECT RIGHT(" + one_of(text_columns) + ", " + literal() + ")" + from;
        case 2: return "SELECT SQRT(" + literal() + ")";
        case 3:
            return "SELECT TRIM(" + one_of(std::vector<std::string>{"BOTH", "LEADING", "TRAILING"}) + " " +
                   one_of(std::vector<std::string>{"'x'", "' '", "''"}) + " FROM " + one_of(text_columns) + ")" + from;
        case 4: return "SELECT WEEK(date" + (chance(50) ? ", " + literal() : "") + ")" + from;
        case 5:
            // The amount is a text, which the unit interprets: '1-2' with YEAR_MONTH is one year
            // and two months. Text and unit are drawn separately, so many pairs do not match.
            return "SELECT DATE_ADD(date, INTERVAL " +
                   one_of(
                       std::vector<std::string>{"'7'", "' 7 '", "'-2'", "'1.5'", "'x'", "'99999999999-1'", "'1-2'"}) +
                   " " + one_of(date_units) + ")" + from;
        case 6: return placed(one_of(text_columns) + " = 'x' COLLATE utf8mb4_bin");
        case 7: return "SELECT " + one_of(text_columns) + " COLLATE utf8mb4_bin" + from;
        default:
            // A name inside the brackets extends the window: "w ORDER BY id" keeps the partition
            // by store_id and adds an order. Here w is always defined, also for the two forms that
            // do not use it.
            return "SELECT SUM(amount) OVER (" +
                   one_of(std::vector<std::string>{
                       "w", "w ORDER BY id", "ORDER BY id ROWS BETWEEN 1 PRECEDING AND CURRENT ROW EXCLUDE CURRENT ROW",
                       "ORDER BY id ROWS 0x10 PRECEDING"}) +
                   ") FROM sales WINDOW w AS (PARTITION BY store_id)";
    }
}

}  // namespace tarnelsql::test
