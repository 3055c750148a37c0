/*
 * Builds the tables in memory, as typed cells that are written out later for each side. One seeded
 * generator is passed through sales, customers, products and stores in that order, and each cell
 * drawn takes one or two numbers from it. Adding a row or column therefore changes the values
 * drawn after it, while editing a pool leaves the later draws in place. Special values that must
 * be present are set by row number instead of being left to chance.
 */
#include "fixture.h"

#include <cstdio>
#include <random>

namespace differential {

namespace {

cell integer(std::int64_t v) { return {cell::kind::integer, v, 0, ""}; }
cell real(double v) { return {cell::kind::real, 0, v, ""}; }
cell text(const std::string& v) { return {cell::kind::text, 0, 0, v}; }
cell boolean(bool v) { return {cell::kind::boolean, v ? 1 : 0, 0, ""}; }
cell null() { return {cell::kind::null, 0, 0, ""}; }
cell missing() { return {}; }

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day is its last day. For 2020-02-29 the year
    // becomes 2019, era 5, yoe 19, doy 365 and doe 7304, and 730485 + 7304 - 719468 gives day
    // 18321.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is shifted by 399 first to round down to
    // its era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Whole seconds: the gateway's result sets carry no fraction of a second.
cell date(int y, unsigned m, unsigned d, int hh = 0, int mi = 0, int ss = 0) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", y, m, d, hh, mi, ss);
    const std::int64_t seconds = days_from_civil(y, m, d) * 86400 + hh * 3600 + mi * 60 + ss;
    return {cell::kind::date, seconds * 1000, 0, buffer};
}

// Picks values from pools with a fixed generator; every column gets NULL and missing values.
class rows_maker {
public:
    explicit rows_maker(std::uint32_t seed) : _random(seed) {}

    // One value of `pool`, NULL or missing now and then.
    cell from(const std::vector<cell>& pool) {
        // Rolls 0 to 3 give NULL, 4 to 7 a missing value and the other 92 a pool value, which
        // takes a second draw. The pool must not be empty, as its size is the divisor.
        const unsigned roll = _random() % 100;
        if (roll < 4) return null();
        if (roll < 8) return missing();
        return pool[_random() % pool.size()];
    }
    // For 40 dimension rows the keys run from 1 to 44. Row 6 with a draw of 0 gives 1 + 42 % 44 =
    // 43, which matches no customer; with a draw of 2 it wraps to 1.
    cell key(int row, int dimension_rows) {
        // Keys past the dimension's last row have no match, for LEFT JOINs.
        return from({integer(1 + (row * 7 + static_cast<int>(_random() % 5)) % (dimension_rows + 4))});
    }
    std::mt19937& random() { return _random; }

private:
    std::mt19937 _random;
};

// One day appears at midnight, in the early morning and at its last second, so grouping by day and
// grouping by instant give different answers. A leap day and the last hour of a year are here for
// date arithmetic.
const std::vector<cell> date_pool = {
    date(2021, 3, 4),      date(2021, 3, 4, 5, 6, 7),   date(2021, 3, 4, 23, 59, 59),  date(2020, 1, 1),
    date(2020, 2, 29, 12), date(2019, 12, 31, 23),      date(2022, 7, 15, 8, 30),      date(2023, 1, 5, 16, 10),
    date(2023, 2, 1),      date(1999, 12, 31, 0, 0, 1), date(2024, 11, 30, 18, 45, 5), date(2021, 10, 10, 10, 10, 10),
};

// Read as numbers in MariaDB, "3" and "3abc" are both 3 and the empty text is 0, though as texts
// they all differ.
const std::vector<cell> number_like_texts = {text("3"), text("3abc"), text(" 7"), text(""), text("0"), text("-2.5")};

// The pool is taken by value, so the caller's lists stay as they were.
std::vector<cell> with(std::vector<cell> pool, const std::vector<cell>& more) {
    pool.insert(pool.end(), more.begin(), more.end());
    return pool;
}

table_def sales(rows_maker& make) {
    table_def t{"sales",
                {{"id", 18, "BIGINT"},
                 {"date", 9, "DATETIME(3)"},
                 {"customer_id", 16, "INT"},
                 {"product_id", 16, "INT"},
                 {"store_id", 16, "INT"},
                 {"quantity", 16, "INT"},
                 {"amount", 1, "DOUBLE"},
                 {"discount", 1, "DOUBLE"},
                 {"payment.method", 2, "VARCHAR(64)"}},
                {},
                50000000};
    // A value listed twice is drawn twice as often: 1 and 3 each have 2 chances in 12.
    const std::vector<cell> quantities = {integer(0), integer(1), integer(1), integer(2),  integer(3),  integer(3),
                                          integer(4), integer(5), integer(7), integer(10), integer(-1), integer(12)};
    // 0.1 and 0.005 have no exact binary form and 1e10 dwarfs them, so a sum's last digits depend
    // on the order of adding.
    const std::vector<cell> amounts = {real(0),     real(1.5),    real(2.25),  real(10),   real(99.99), real(-5.5),
                                       real(0.1),   real(1234.5), real(3),     real(12.5), real(7.75),  real(250),
                                       real(0.005), real(1e10),   real(-0.25), real(42)};
    const std::vector<cell> discounts = {real(0), real(0.05), real(0.06), real(0.07), real(0.1), real(0.5)};
    // Three spellings of card form one group under a collation that ignores case and three groups
    // by bytes.
    const std::vector<cell> methods =
        with({text("card"), text("Card"), text("CARD"), text("cash"), text("transfer"), text("cash"), text("card")},
             number_like_texts);
    for (int i = 0; i < 300; ++i) {
        // Values are pushed in the order of the columns above, because the writers pair a cell
        // with its column by position alone.
        std::vector<cell> row;
        // Ids grow with the row, with NULL, missing, a duplicate and values beyond 32 bits.
        if (i == 7) {
            row.push_back(null());
        } else if (i == 13) {
            row.push_back(missing());
        } else if (i == 101) {
            row.push_back(integer(100));
        } else {
            // Rows 5, 42, 79 and so on get the large ids. Row 5 gets 4294967301, which would turn
            // into 5 if cut to 32 bits.
            row.push_back(integer(i % 37 == 5 ? 4294967296LL + i : i));
        }
        row.push_back(make.from(date_pool));
        row.push_back(make.key(i, 40));
        row.push_back(make.key(i, 30));
        row.push_back(make.key(i, 12));
        // Rows 50 and 51 hold the two ends of a 32-bit INT, so that arithmetic on them leaves that
        // range.
        row.push_back(i == 50 ? integer(2147483647) : i == 51 ? integer(-2147483647 - 1) : make.from(quantities));
        row.push_back(make.from(amounts));
        row.push_back(make.from(discounts));
        row.push_back(make.from(methods));
        t._rows.push_back(row);
    }
    return t;
}

// Dimension ids 1..n, one NULL, one missing and one duplicate.
cell dimension_id(int i) {
    // Keys 3, 8 and 9 thus match no row even though they are within the range, and key 2 matches
    // two rows, which doubles the joined rows. A table needs at least 9 rows to hold all these
    // cases.
    if (i == 3) return null();
    if (i == 8) return missing();
    if (i == 9) return integer(2);
    return integer(i);
}

table_def customers(rows_maker& make) {
    table_def t{"customers",
                {{"id", 16, "INT"},
                 {"name", 2, "VARCHAR(64)"},
                 {"email", 2, "VARCHAR(64)"},
                 {"city", 2, "VARCHAR(64)"},
                 {"country", 2, "VARCHAR(64)"},
                 {"birth_date", 9, "DATETIME(3)"},
                 {"vip", 8, "TINYINT(1)"}},
                {},
                250000};
    // "Zoë" has a letter outside ASCII, where UPPER gives different results by the letters it
    // covers.
    const std::vector<cell> names = with({text("Alice"), text("alice"), text("ALICE"), text("Bob"), text("bob"),
                                          text("Carol"), text("Dan"), text("Zoë"), text("eve")},
                                         number_like_texts);
    // The last address contains both LIKE wildcards, _ and %, as plain characters.
    const std::vector<cell> emails = {text("a@example.com"), text("A@Example.com"), text("b@example.org"), text(""),
                                      text("x_y%z@example.net")};
    const std::vector<cell> cities = {text("Paris"), text("paris"), text("Berlin"), text("Rome"),
                                      text(""),      text("Lyon"),  text("3")};
    const std::vector<cell> countries = {text("FR"), text("fr"), text("DE"), text("IT"), text("")};
    const std::vector<cell> flags = {boolean(true), boolean(false), boolean(false)};
    for (int i = 1; i <= 40; ++i) {
        t._rows.push_back({dimension_id(i), make.from(names), make.from(emails), make.from(cities),
                           make.from(countries), make.from(date_pool), make.from(flags)});
    }
    return t;
}

table_def products(rows_maker& make) {
    table_def t{"products",
                {{"id", 16, "INT"},
                 {"name", 2, "VARCHAR(64)"},
                 {"category", 2, "VARCHAR(64)"},
                 {"brand", 2, "VARCHAR(64)"},
                 {"price", 1, "DOUBLE"},
                 {"discontinued", 8, "TINYINT(1)"}},
                {},
                12000};
    const std::vector<cell> names =
        with({text("Hammer"), text("hammer"), text("Saw"), text("Rake"), text("Ball")}, number_like_texts);
    const std::vector<cell> categories = {text("Tools"),  text("tools"), text("TOOLS"),
                                          text("Garden"), text("Toys"),  text("")};
    const std::vector<cell> brands =
        with({text("Acme"), text("acme"), text("Globex"), text("Initech")}, number_like_texts);
    // The zero price makes a division by price NULL in MariaDB, and the negative one reverses
    // signs and orderings.
    const std::vector<cell> prices = {real(9.99), real(10), real(0.5), real(199), real(3.25), real(-1), real(0)};
    const std::vector<cell> flags = {boolean(true), boolean(false)};
    for (int i = 1; i <= 30; ++i) {
        t._rows.push_back({dimension_id(i), make.from(names), make.from(categories), make.from(brands),
                           make.from(prices), make.from(flags)});
    }
    return t;
}

table_def stores(rows_maker& make) {
    table_def t{"stores",
                {{"id", 16, "INT"},
                 {"name", 2, "VARCHAR(64)"},
                 {"city", 2, "VARCHAR(64)"},
                 {"region", 2, "VARCHAR(64)"},
                 {"opened", 9, "DATETIME(3)"}},
                {},
                180};
    const std::vector<cell> names =
        with({text("Main"), text("main"), text("Harbour"), text("Station")}, number_like_texts);
    const std::vector<cell> cities = {text("Paris"), text("PARIS"), text("Berlin"), text("Rome"), text("")};
    const std::vector<cell> regions = {text("North"), text("north"), text("South"), text("East"), text("")};
    for (int i = 1; i <= 12; ++i) {
        t._rows.push_back(
            {dimension_id(i), make.from(names), make.from(cities), make.from(regions), make.from(date_pool)});
    }
    return t;
}

}  // namespace

std::vector<table_def> star_fixture() {
    rows_maker make(20261218);
    // A braced list is evaluated left to right, which fixes the order in which the four tables
    // draw from the generator.
    std::vector<table_def> tables = {sales(make), customers(make), products(make), stores(make)};
    // No rows: statements may read them, and INSERT ... SELECT writes the scratch table.
    tables.push_back(
        {"orders", {{"id", 18, "BIGINT"}, {"customer_id", 16, "INT"}, {"ordered_at", 9, "DATETIME(3)"}}, {}, 1000});
    tables.push_back({"scratch",
                      {{"n", 18, "BIGINT"}, {"x", 1, "DOUBLE"}, {"s", 2, "VARCHAR(64)"}, {"d", 9, "DATETIME(3)"}},
                      {},
                      10});
    return tables;
}

}  // namespace differential
