// Functions and conditions give MySQL's values: DATE_FORMAT's text, whole INTERVAL units,
// SUBSTR at every sign, texts of numbers and dates, conditions read as 1 or 0, and IF and
// CASE branches taken only where their condition is TRUE.
#include <functional>

#include "builder_fixture.h"
#include "exception.h"

namespace tarnelsql::builder_test {
namespace {

using stage::step;

// Each test hands pairs of SQL and expected pipeline text to expect_items, which translates every
// statement through the inherited item and compares the whole string. Spacing, operator order and
// null guards in the expected texts therefore all count: a translation that computes the same
// value but prints differently fails here. The constants and functions below the class build the
// fragments that many expected texts share, so a change to one of them changes the expectation of
// several tests.
class function_values : public builder_fixture {
protected:
    // MySQL's text of the double column price, as CONCAT(price) writes it alone.
    std::string price_text() {
        // The text of price is taken from the translator itself rather than spelled out, so the
        // tests using it check where that text is placed, not how a double is printed.
        const std::string alone = item("SELECT CONCAT(price) FROM f");
        const std::string open = R"({ "$concat" : [ )";
        // Strips the 16 characters of the opening and the 4 of the closing " ] }", leaving the
        // single argument. This holds only while a one-argument CONCAT prints inside exactly that
        // wrapper.
        return alone.substr(open.size(), alone.size() - open.size() - std::string(" ] }").size());
    }
    void expect_items(const std::vector<text_case>& cases) {
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the SQL in
        // the message tells which row of the table failed.
        for (const auto& c : cases) EXPECT_EQ(item(c.sql), c.expected) << c.sql;
    }
};

// The column dt converted to a date, as DATE_FORMAT and the INTERVAL functions read it. The text
// functions read "$dt" without this conversion.
const std::string date = R"({ "$toDateTime" : "$dt" })";
// The first two arguments of a "$cond": the test and its result null, with the other branch left
// for the caller to append. "$lte" against null holds for a missing field as well as for null,
// because both sort at or below null in the server's order.
const std::string no_date = R"({ "$lte" : [ "$$date", null ] }, null)";

// The server's "$dateToString" of "$$date" with `format`.
std::string server(const std::string& format) {
    // "$literal" keeps the server from reading a format such as "$amount" as a field path.
    return R"({ "$dateToString" : { "date" : "$$date", "format" : { "$literal" : ")" + format + R"(" } } })";
}

// DATE_FORMAT(dt, ...) whose runs need "$let": the concatenation of `pieces`.
std::string let(const std::string& pieces) {
    // The date is converted once and bound to "$$date", which all pieces then read. The null test
    // comes before the concatenation, so a NULL date gives NULL whatever the pieces would make of
    // it. The caller separates the pieces with commas itself.
    return R"({ "$let" : { "vars" : { "date" : )" + date + R"( }, "in" : { "$cond" : [ )" + no_date +
           R"(, { "$concat" : [ )" + pieces + " ] } ] } } }";
}

// Picks one entry of a quoted, comma-separated list. The index counts from 0, so server operators
// that count from 1 need 1 subtracted first.
std::string element(const std::string& names, const std::string& index) {
    return R"({ "$arrayElemAt" : [ [ )" + names + " ], " + index + " ] }";
}

// Holds 24 entries so that the hour from 0 to 23 is the index without any arithmetic: hour 0 finds
// "12", hour 12 finds "12" again, and hour 13 finds "01".
const std::string hours12 = R"("12", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", )"
                            R"("12", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11")";
// "$month" gives 1 for January, which must become index 0.
const std::string month_index = R"({ "$subtract" : [ { "$month" : "$$date" }, 1 ] })";
// "$dayOfWeek" gives 1 for Sunday to 7 for Saturday. Less 1 it indexes a list that starts with
// Sunday, and it is also the number MySQL prints for %w, so the %w case below uses it as it is.
const std::string weekday_index = R"({ "$subtract" : [ { "$dayOfWeek" : "$$date" }, 1 ] })";
// Hours 0 to 11 take index 0, "AM", and hours 12 to 23 take index 1, "PM".
const std::string am_pm =
    R"({ "$arrayElemAt" : [ [ "AM", "PM" ], { "$cond" : [ { "$lt" : [ { "$hour" : "$$date" }, 12 ] }, 0, 1 ] } ] })";

// A format stays a single "$dateToString" as long as each specifier has a server counterpart, even
// under another letter: %i becomes %M and %s becomes %S. One specifier without a counterpart turns
// the whole format into a "$let" with a "$concat".
TEST_F(function_values, date_format_gives_mysql_text_for_each_specifier) {
    // In the "$concat" form, the stretches between special specifiers stay together: '%r' gives
    // the hour from the table, one server run ":%M:%S " and then AM or PM. For %y the four-digit
    // year is cut from position 2, so 2024 gives "24". For %f the server's three millisecond
    // digits are followed by a fixed "000" to fill MySQL's six.
    expect_items({
        // The server's own specifiers: one "$dateToString", the format always a literal.
        {"SELECT DATE_FORMAT(dt, '%Y-%m-%d %H:%i:%s') FROM f",
         R"({ "$dateToString" : { "date" : )" + date + R"(, "format" : { "$literal" : "%Y-%m-%d %H:%M:%S" } } })"},
        {"SELECT DATE_FORMAT(dt, '%T.%f %j %U %v %x %%') FROM f",
         R"({ "$dateToString" : { "date" : )" + date +
             R"(, "format" : { "$literal" : "%H:%M:%S.%L000 %j %U %V %G %%" } } })"},
        {"SELECT DATE_FORMAT(dt, '$amount') FROM f",
         R"({ "$dateToString" : { "date" : )" + date + R"(, "format" : { "$literal" : "$amount" } } })"},
        // Names from tables, the 12-hour clock, AM and PM, the two-digit year.
        {"SELECT DATE_FORMAT(dt, '%y-%b-%a %h%p') FROM f",
         let(R"({ "$substr" : [ )" + server("%Y") + R"(, 2, 2 ] }, )" + server("-") + ", " +
             element(R"("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")",
                     month_index) +
             ", " + server("-") + ", " + element(R"("Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat")", weekday_index) +
             ", " + server(" ") + ", " + element(hours12, R"({ "$hour" : "$$date" })") + ", " + am_pm)},
        {"SELECT DATE_FORMAT(dt, '%r') FROM f",
         let(element(hours12, R"({ "$hour" : "$$date" })") + ", " + server(":%M:%S ") + ", " + am_pm)},
        {"SELECT DATE_FORMAT(dt, '%c/%e %k %w') FROM f",
         let(R"({ "$toString" : { "$month" : "$$date" } }, )" + server("/") +
             R"(, { "$toString" : { "$dayOfMonth" : "$$date" } }, )" + server(" ") +
             R"(, { "$toString" : { "$hour" : "$$date" } }, )" + server(" ") + R"(, { "$toString" : )" + weekday_index +
             " }")},
    });
}

// These expressions are long, so only the telling fragments are searched for. The rest of each
// expression is not pinned down here.
TEST_F(function_values, date_format_names_and_weeks_say_what_mysql_says) {
    const std::string weekday_names = item("SELECT DATE_FORMAT(dt, '%W') FROM f");
    // Both brackets are part of the fragment, which fixes the first day, the order and the absence
    // of further entries.
    EXPECT_NE(weekday_names.find(R"([ "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" ])"),
              std::string::npos);
    const std::string months = item("SELECT DATE_FORMAT(dt, '%M') FROM f");
    EXPECT_NE(months.find(R"("January", "February")"), std::string::npos);
    // The closing bracket shows that December is the last entry.
    EXPECT_NE(months.find(R"("December" ])"), std::string::npos);
    const std::string ordinals = item("SELECT DATE_FORMAT(dt, '%D') FROM f");
    // The fragments cover the places where the ending changes: 11 to 13 take "th" although 1 to 3
    // and 21 to 23 do not, and "31st" must close the list.
    for (const char* day :
         {R"("1st", "2nd", "3rd", "4th")", R"("11th", "12th", "13th")", R"("21st", "22nd", "23rd")", R"("31st" ])"}) {
        EXPECT_NE(ordinals.find(day), std::string::npos) << day;
    }
    const std::string unpadded = item("SELECT DATE_FORMAT(dt, '%l') FROM f");
    // The opening bracket puts "12" at index 0, for midnight, and "1" shows that the padding zero
    // is gone.
    EXPECT_NE(unpadded.find(R"([ "12", "1", "2")"), std::string::npos);
    // Week modes 2 and 1: the last week of the year before for the days before the first
    // Sunday; the Monday weeks counted from the weekday of 1 January.
    const std::string sunday_weeks = item("SELECT DATE_FORMAT(dt, '%X-%V') FROM f");
    // "$week" is 0 for the days before the year's first Sunday, so this comparison tells them from
    // days whose own year and week number can be printed directly.
    EXPECT_NE(sunday_weeks.find(R"("$gt" : [ { "$week" : "$$date" }, 0 ])"), std::string::npos);
    EXPECT_NE(sunday_weeks.find(R"("format" : { "$literal" : "%Y" })"), std::string::npos);
    EXPECT_NE(sunday_weeks.find(R"("format" : { "$literal" : "%U" })"), std::string::npos);
    const std::string monday_weeks = item("SELECT DATE_FORMAT(dt, '%u') FROM f");
    EXPECT_NE(monday_weeks.find(R"("$mod" : [ { "$add" : [ { "$dayOfWeek" : "$$date" }, )"), std::string::npos);
}

// The amount is rounded first and then multiplied by the unit's length. Units of fixed length
// become milliseconds for "$add", such as 86400000 for a day; MONTH and YEAR vary in length and go
// through "$addMonth", a year as 12 months.
TEST_F(function_values, interval_amounts_count_whole_units_except_seconds) {
    // DATE_SUB puts its sign on the unit, not on the amount: 1.4 HOUR rounds to 1 and is
    // multiplied by -3600000. For the quotient, the sign is split off before rounding: with a =
    // -5, a / 2 is -2.5, its absolute value plus 0.5 is 3, the floor is 3, and the result is -3. A
    // plain floor of -2.5 + 0.5 would give -2. The "$let" keeps the division from being written
    // out for each use.
    expect_items({
        // An exact literal rounds half away from zero, at translation.
        {"SELECT DATE_ADD(dt, INTERVAL 1.5 DAY) FROM f",
         R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 2, 86400000 ] } ] })"},
        {"SELECT DATE_SUB(dt, INTERVAL 1.4 HOUR) FROM f",
         R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 1, -3600000 ] } ] })"},
        {"SELECT DATE_ADD(dt, INTERVAL -2.5 WEEK) FROM f",
         R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ -3, 604800000 ] } ] })"},
        {"SELECT DATE_ADD(dt, INTERVAL 1.5 MONTH) FROM f", R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, 2 ] })"},
        {"SELECT DATE_SUB(dt, INTERVAL 0.5 YEAR) FROM f",
         R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 1, -12 ] } ] })"},
        // SECOND keeps its fraction.
        {"SELECT DATE_ADD(dt, INTERVAL 1.5 SECOND) FROM f",
         R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 1.5, 1000 ] } ] })"},
        // A double column rounds half to even, as MySQL rounds a double.
        {"SELECT DATE_ADD(dt, INTERVAL price DAY) FROM f",
         R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ { "$round" : [ "$price", 0 ] }, 86400000 ] } ] })"},
        {"SELECT DATE_ADD(dt, INTERVAL price MINUTE) FROM f",
         R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ { "$round" : [ "$price", 0 ] }, 60000 ] } ] })"},
        {"SELECT DATE_ADD(dt, INTERVAL price SECOND) FROM f",
         R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ "$price", 1000 ] } ] })"},
        // Whole numbers stay as they are; a quotient rounds half away from zero.
        {"SELECT DATE_ADD(dt, INTERVAL a + 1 DAY) FROM f",
         R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ { "$add" : [ "$a", 1 ] }, 86400000 ] } ] })"},
        {"SELECT DATE_ADD(dt, INTERVAL a / 2 MONTH) FROM f",
         R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, { "$let" : { "vars" : { "amount" : )"
         R"({ "$divide" : [ "$a", 2 ] } }, "in" : { "$multiply" : [ { "$cond" : [ { "$lt" : [ "$$amount", 0 ] }, -1, 1 ] }, )"
         R"({ "$floor" : { "$add" : [ { "$abs" : "$$amount" }, 0.5 ] } } ] } } } ] })"},
    });
}

// MySQL counts characters from 1 and "$substrCP" from 0, so a positive start loses 1. A statement
// without a length passes 2147483647, the largest 32-bit integer, to reach the end of the text.
TEST_F(function_values, substr_left_and_right_give_mysql_text_for_every_sign) {
    // Counts code points, the same unit "$substrCP" uses, so positions agree for texts with
    // multi-byte characters.
    const std::string length = R"({ "$strLenCP" : "$s" })";
    // Turns a start counted from the end into an offset from 0. For 'hello', -2 gives 5 - 2 = 3
    // and the text from there is "lo"; -9 gives -4, which is replaced by the length 5, where
    // nothing is left to read.
    const auto from_end = [&](const std::string& p) {
        const std::string back = R"({ "$add" : [ )" + length + ", " + p + " ] }";
        return R"({ "$cond" : [ { "$lt" : [ )" + back + ", 0 ] }, " + length + ", " + back + " ] }";
    };
    // A NULL text, start or length is NULL: "$substrCP" alone makes "" of it.
    const auto of_s = [](const std::string& value) { return null_or(R"("$s")", value); };
    // With a column as start or length, either operand may be NULL, so both are tested before the
    // substring is taken.
    const auto of_s_and_a = [](const std::string& value) {
        return R"({ "$cond" : [ { "$or" : [ { "$lte" : [ "$s", null ] }, { "$lte" : [ "$a", null ] } ] }, null, )" +
               value + " ] }";
    };
    // The sign of a constant is settled at translation, so a length of -1 is printed as 0, while a
    // column needs "$max" or "$cond" in the pipeline. In SUBSTR(s, a), a = 0 falls into the
    // from-the-end branch and gives the length itself, the same empty text as the constant 0.
    // RIGHT keeps its offset at 0 or above, so asking for more characters than there are gives the
    // whole text.
    expect_items({
        {"SELECT SUBSTR(s, 2, 3) FROM f", of_s(R"({ "$substrCP" : [ "$s", { "$subtract" : [ 2, 1 ] }, 3 ] })")},
        // From the end: -2 is the last but one character; beyond the start, the empty text.
        {"SELECT SUBSTR(s, -2, 1) FROM f", of_s(R"({ "$substrCP" : [ "$s", )" + from_end("-2") + ", 1 ] }")},
        {"SELECT SUBSTRING(s, -3) FROM f", of_s(R"({ "$substrCP" : [ "$s", )" + from_end("-3") + ", 2147483647 ] }")},
        // Start 0 is the empty text: the end of the text.
        {"SELECT MID(s, 0, 2) FROM f", of_s(R"({ "$substrCP" : [ "$s", )" + length + ", 2 ] }")},
        // A length of 0 or below is the empty text, never "to the end".
        {"SELECT SUBSTR(s, 2, -1) FROM f", of_s(R"({ "$substrCP" : [ "$s", { "$subtract" : [ 2, 1 ] }, 0 ] })")},
        {"SELECT LEFT(s, -1) FROM f", of_s(R"({ "$substrCP" : [ "$s", { "$subtract" : [ 1, 1 ] }, 0 ] })")},
        {"SELECT LEFT(s, 0) FROM f", of_s(R"({ "$substrCP" : [ "$s", { "$subtract" : [ 1, 1 ] }, 0 ] })")},
        {"SELECT SUBSTR(s, 1, a) FROM f",
         of_s_and_a(R"({ "$substrCP" : [ "$s", { "$subtract" : [ 1, 1 ] }, { "$max" : [ "$a", 0 ] } ] })")},
        {"SELECT SUBSTR(s, a) FROM f",
         of_s_and_a(
             R"({ "$substrCP" : [ "$s", { "$cond" : [ { "$gt" : [ "$a", 0 ] }, { "$subtract" : [ "$a", 1 ] }, )" +
             from_end("\"$a\"") + " ] }, 2147483647 ] }")},
        // RIGHT of 0 or below starts at the end: the empty text.
        {"SELECT RIGHT(s, -1) FROM f", of_s(R"({ "$substrCP" : [ "$s", { "$max" : [ 0, { "$subtract" : [ )" + length +
                                            ", -1 ] } ] }, 2147483647 ] }")},
    });
    // A NULL constant argument: the NULL constant whatever the text, decided when read.
    for (const char* sql : {"SELECT SUBSTR(s, NULL) FROM f", "SELECT UPPER(NULL) FROM f"})
        EXPECT_TRUE(parse(sql)._select_list.front().expression->is_null()) << sql;
}

// The conversion depends on the argument's type: numbers go through "$toString", conditions become
// 1 or 0 first, a DATE prints only its day, and the constant 3 is already the text "3" in the
// pipeline. UPPER, LOWER and LEFT carry a null guard because the server's operators make "" of
// null, whereas "$concat", "$trim" and "$toString" pass null on.
TEST_F(function_values, text_functions_read_numbers_and_dates_as_mysql_text) {
    const std::string dt_text = R"({ "$dateToString" : { "date" : "$dt", "format" : "%Y-%m-%d %H:%M:%S.%L" } })";
    // Guards test the bare column, not its converted text. In NOT LIKE the guard stands outside
    // "$not"; inside it, a NULL would be negated into TRUE.
    expect_items({
        {"SELECT CONCAT('a', a) FROM f", R"({ "$concat" : [ "a", { "$toString" : "$a" } ] })"},
        {"SELECT CONCAT(dt, 'x') FROM f", R"({ "$concat" : [ )" + dt_text + R"(, "x" ] })"},
        {"SELECT CONCAT(price, s, 3) FROM f", R"({ "$concat" : [ )" + price_text() + R"(, "$s", "3" ] })"},
        {"SELECT CONCAT(s, a > 1) FROM f",
         R"({ "$concat" : [ "$s", { "$toString" : { "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$cond" : [ { "$gt" : [ "$a", 1 ] }, 1, 0 ] } ] } } ] })"},
        {"SELECT CONCAT(s, CAST(dt AS DATE)) FROM f",
         R"({ "$concat" : [ "$s", { "$dateToString" : { "date" : { "$toDate" : "$dt" }, "format" : "%Y-%m-%d" } } ] })"},
        {"SELECT LENGTH(a) FROM f", R"({ "$length" : { "$toString" : "$a" } })"},
        {"SELECT UPPER(dt) FROM f", null_or(R"("$dt")", R"({ "$toUpper" : )" + dt_text + " }")},
        {"SELECT LOWER(price) FROM f", null_or(R"("$price")", R"({ "$toLower" : )" + price_text() + " }")},
        {"SELECT TRIM(a) FROM f", R"({ "$trim" : { "$toString" : "$a" } })"},
        {"SELECT LEFT(dt, 4) FROM f",
         null_or(R"("$dt")", R"({ "$substrCP" : [ )" + dt_text + R"(, { "$subtract" : [ 1, 1 ] }, 4 ] })")},
        {"SELECT CAST(dt AS CHAR) FROM f", dt_text},
        {"SELECT CAST(flag AS CHAR) FROM f",
         R"({ "$toString" : { "$cond" : [ { "$lte" : [ "$flag", null ] }, null, { "$cond" : [ "$flag", 1, 0 ] } ] } })"},
        {"SELECT LOCATE('1', a) FROM f", R"({ "$add" : [ 1, { "$instr" : [ { "$toString" : "$a" }, "1", 0 ] } ] })"},
        {"SELECT a LIKE '1%' FROM f",
         R"({ "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$regex" : [ { "$toString" : "$a" }, "/^1.*$/i" ] } ] })"},
        {"SELECT dt NOT LIKE '2020-01%' FROM f",
         R"({ "$cond" : [ { "$lte" : [ "$dt", null ] }, null, { "$not" : { "$regex" : [ { "$dateToString" : { "date" : "$dt", "format" : "%Y-%m-%d %H:%M:%S.%L" } }, "/^2020-01.*$/i" ] } } ] })"},
        // Texts stay as they are.
        {"SELECT CONCAT(s, 'x') FROM f", R"({ "$concat" : [ "$s", "x" ] })"},
        {"SELECT s LIKE 'x%' FROM f",
         R"({ "$cond" : [ { "$lte" : [ "$s", null ] }, null, { "$regex" : [ "$s", "/^x.*$/i" ] } ] })"},
    });
}

// a IN (SELECT x FROM d) as a value: TRUE, FALSE or NULL.
const std::string in_subquery =
    R"({ "$let" : { "vars" : { "values" : { "$query" : { "$ns" : "d", "$q" : { }, "$p" : "x" } } }, )"
    R"("in" : { "$cond" : [ { "$and" : [ { "$gt" : [ "$a", null ] }, { "$in" : [ "$a", "$$values" ] } ] }, true, )"
    R"({ "$cond" : [ { "$and" : [ { "$not" : [ { "$in" : [ "$a", "$$values" ] } ] }, )"
    R"({ "$not" : [ { "$in" : [ null, "$$values" ] } ] }, )"
    R"({ "$or" : [ { "$gt" : [ "$a", null ] }, { "$eq" : [ { "$size" : "$$values" }, 0 ] } ] } ] }, false, null ] } ] } } })";

// A condition has three outcomes, and where a number is expected they must become 1, 0 and NULL.
// Turning it directly into 1 or 0 would count NULL as 0.
TEST_F(function_values, conditions_read_as_values_are_one_or_zero) {
    // The aggregate is looked up in the grouping step, hence the second argument. The subquery
    // text appears twice, once to test for NULL and once to choose 1 or 0; rows where it is NULL
    // add nothing to the "$sum".
    EXPECT_EQ(item("SELECT SUM(a IN (SELECT x FROM d)) FROM f", step::group_fact),
              R"({ "$sum" : { "$cond" : [ { "$lte" : [ )" + in_subquery + R"(, null ] }, null, { "$cond" : [ )" +
                  in_subquery + R"(, 1, 0 ] } ] } })");
    // The guard's place matters. Where NULL makes the whole result NULL, as in (a > 1) IN (0, 3),
    // one outer guard is enough. IFNULL must see the NULL itself: with a NULL, the inner "$cond"
    // gives null, "$ifNull" gives 5 and the sum is 6. In IF(b > 0, a > 1, 7) the number 7 in one
    // branch makes the condition in the other a number too.
    expect_items({
        {"SELECT (a IN (SELECT x FROM d)) = 1 FROM f",
         R"({ "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$eq" : [ { "$cond" : [ { "$lte" : [ )" + in_subquery +
             R"(, null ] }, null, { "$cond" : [ )" + in_subquery + R"(, 1, 0 ] } ] }, 1 ] } ] })"},
        {"SELECT (a > 1) IN (0, 3) FROM f",
         R"({ "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$in" : [ { "$cond" : [ { "$gt" : [ "$a", 1 ] }, 1, 0 ] }, [ 0, 3 ] ] } ] })"},
        {"SELECT flag IN (1, 2) FROM f",
         R"({ "$cond" : [ { "$lte" : [ "$flag", null ] }, null, { "$in" : [ { "$cond" : [ "$flag", 1, 0 ] }, [ 1, 2 ] ] } ] })"},
        {"SELECT CASE a > 1 WHEN 1 THEN 'y' END FROM f",
         R"({ "$cond" : [ { "$eq" : [ { "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$cond" : [ { "$gt" : [ "$a", 1 ] }, 1, 0 ] } ] }, 1 ] }, "y", null ] })"},
        {"SELECT IFNULL(a > 1, 5) + 1 FROM f",
         R"({ "$add" : [ { "$ifNull" : [ { "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$cond" : [ { "$gt" : [ "$a", 1 ] }, 1, 0 ] } ] }, 5 ] }, 1 ] })"},
        {"SELECT IF(b > 0, a > 1, 7) FROM f",
         R"({ "$cond" : [ { "$and" : [ { "$gt" : [ "$b", 0 ] }, { "$gt" : [ "$b", null ] } ] }, { "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$cond" : [ { "$gt" : [ "$a", 1 ] }, 1, 0 ] } ] }, 7 ] })"},
        // A condition of conditions stays one.
        {"SELECT IF(b > 0, a > 1, a < 0) FROM f",
         R"({ "$cond" : [ { "$and" : [ { "$gt" : [ "$b", 0 ] }, { "$gt" : [ "$b", null ] } ] }, { "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$gt" : [ "$a", 1 ] } ] }, { "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$lt" : [ "$a", 0 ] } ] } ] })"},
    });
}

// The server orders null below every number, so "$lt" of null and 7 is true, and without the added
// "$gt" against null a NULL column would take the THEN branch. The guard makes NULL count as not
// TRUE, which sends the row to ELSE.
TEST_F(function_values, if_and_case_take_a_branch_only_where_the_condition_is_true) {
    // Under AND the guards can be gathered at the end, since one NULL already rules out TRUE.
    // Under OR each side keeps its own: with a NULL and b = 1 the second side holds and the result
    // is 1, which a shared guard would turn into 0. In the nested CASE, a = 3 takes no branch and
    // gives null; null passes "$lt" 7 but fails the guard, so the result is 0.
    expect_items({
        {"SELECT IF(a < 7, 'x', 'y') FROM f",
         R"({ "$cond" : [ { "$and" : [ { "$lt" : [ "$a", 7 ] }, { "$gt" : [ "$a", null ] } ] }, "x", "y" ] })"},
        {"SELECT CASE WHEN a > 1 AND b < 2 THEN 1 ELSE 0 END FROM f",
         R"({ "$cond" : [ { "$and" : [ { "$gt" : [ "$a", 1 ] }, { "$lt" : [ "$b", 2 ] }, )"
         R"({ "$gt" : [ "$a", null ] }, { "$gt" : [ "$b", null ] } ] }, 1, 0 ] })"},
        // Either side of OR may hold alone.
        {"SELECT IF(a > 1 OR b < 2, 1, 0) FROM f",
         R"({ "$cond" : [ { "$or" : [ { "$and" : [ { "$gt" : [ "$a", 1 ] }, { "$gt" : [ "$a", null ] } ] }, )"
         R"({ "$and" : [ { "$lt" : [ "$b", 2 ] }, { "$gt" : [ "$b", null ] } ] } ] }, 1, 0 ] })"},
        // A CASE value compared: NULL where no branch is taken.
        {"SELECT IF(CASE WHEN a <> 3 THEN a END < 7, 1, 0) FROM f",
         R"({ "$cond" : [ { "$and" : [ { "$lt" : [ { "$cond" : [ { "$and" : [ { "$ne" : [ "$a", 3 ] }, )"
         R"({ "$gt" : [ "$a", null ] } ] }, "$a", null ] }, 7 ] }, { "$gt" : [ { "$cond" : [ { "$and" : [ )"
         R"({ "$ne" : [ "$a", 3 ] }, { "$gt" : [ "$a", null ] } ] }, "$a", null ] }, null ] } ] }, 1, 0 ] })"},
        // IS NULL answers for a NULL column: as it is.
        {"SELECT IF(a IS NULL, 1, 0) FROM f", R"({ "$cond" : [ { "$lte" : [ "$a", null ] }, 1, 0 ] })"},
    });
}

// The refusal must reach every place that reads a condition: IF, CASE WHEN, NOT, IS TRUE, and the
// right operand of AND and OR, for text columns and text functions alike.
TEST_F(function_values, refuses_a_text_where_a_condition_is_read) {
    for (const char* sql :
         {"SELECT IF(UPPER(s), 1, 0) FROM f", "SELECT CASE WHEN s THEN 1 END FROM f", "SELECT NOT s FROM f",
          "SELECT s IS TRUE FROM f", "SELECT a > 1 AND s FROM f", "SELECT a > 1 OR CONCAT(s, 'x') FROM f"}) {
        // The translation is run only for its error, and the check looks for the phrase inside the
        // message, so the wording around it may change.
        EXPECT_NE(error_line([&] { item(sql); }).find("A text as a condition"), std::string::npos) << sql;
    }
}

}  // namespace
}  // namespace tarnelsql::builder_test
