// The kind table row by row against the enum, and the rows whose properties decide how NULL,
// numbers, texts and dates are read.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "query/expr_kinds.h"

namespace tarnelsql::query {
namespace {

using kind = expr::type;
using g = kind_group;
using rd = operand_reading;

TEST(kind_table, one_row_per_kind_in_enum_order) {
    ASSERT_EQ(kind_table_end() - kind_table_begin(), expr::NUM_TYPES);
    for (int i = 0; i < expr::NUM_TYPES; ++i) {
        const kind_traits& row = kind_table_begin()[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(static_cast<int>(row.kind), i);
        EXPECT_EQ(&traits(row.kind), &row);
        ASSERT_NE(row.display, nullptr);
        std::ostringstream display;
        display << row.kind;
        EXPECT_EQ(display.str(), row.display);
        // A fixed rule names its type; no other rule does.
        EXPECT_EQ(row.result == result_rule::fixed, row.type != bsoncxx::type::k_undefined);
        // Columns, literals and variables have no operator word: their own name stands.
        const bool named_by_node = row.group == g::column || row.group == g::constant || row.group == g::variable;
        EXPECT_EQ(named_by_node, row.word == nullptr);
        EXPECT_TRUE(!row.accumulator || row.group == g::aggregate);
        // Only a kind that is NULL for a NULL argument is made NULL before its operator.
        EXPECT_TRUE(!row.null_guard || row.null_strict);
        // Only a condition answers NULL where the backend's operator answers true or false.
        EXPECT_TRUE(!row.three_valued || row.type == bsoncxx::type::k_bool);
        // A kind that reads numbers reads each argument as one.
        EXPECT_TRUE(row.reads != rd::numbers || reads_number_at(row.kind, 0) != number_arg::none);
    }
}

TEST(kind_table, a_kind_outside_the_enum_is_an_internal_fault) {
    EXPECT_THROW(traits(static_cast<kind>(expr::NUM_TYPES)), std::logic_error);
    EXPECT_THROW(traits(static_cast<kind>(-1)), std::logic_error);
}

struct row_case {
    kind k;
    g group;
    rd reads;
    bool null_strict;
    bool three_valued;  // NULL, not false, for some NULL operand
};

// The rows the builders, presence tests and constant conversion rely on.
const row_case rows[] = {
    {kind::FUNC_EQ, g::comparison, rd::compared, true, true},
    {kind::FUNC_LT, g::comparison, rd::compared, true, true},
    {kind::FUNC_NOT_BETWEEN, g::range, rd::compared, true, true},
    {kind::FUNC_IN, g::list, rd::compared, false, true},  // NULL IN (1, NULL) and 1 IN (1, NULL) differ
    {kind::FUNC_LIKE, g::pattern, rd::texts, true, true},
    {kind::FUNC_NOT, g::negation, rd::conditions, true, true},
    {kind::COND_OR, g::connective, rd::conditions, false, true},
    {kind::FUNC_ISNULL, g::null_test, rd::as_given, false, false},
    {kind::ISNOTFALSE, g::truth_test, rd::conditions, false, false},
    {kind::OP_DIV, g::arithmetic, rd::numbers, true, false},
    {kind::FUNC_SQRT, g::arithmetic, rd::numbers, true, false},
    {kind::AGG_SUM, g::aggregate, rd::numbers, false, false},  // the backend's 0 for only NULLs
    {kind::AGG_AVG, g::aggregate, rd::numbers, true, false},
    {kind::AGG_MAX, g::aggregate, rd::compared, true, false},
    {kind::AGG_COUNT, g::aggregate, rd::as_given, false, false},
    {kind::CAST_DATE, g::cast, rd::as_given, true, false},
    {kind::DT_YEAR, g::date, rd::dates, true, false},
    {kind::DT_ADD_MONTH, g::date, rd::dates, true, false},
    {kind::DT_TIMESTAMP_DIFF_YEAR, g::date, rd::dates, true, false},
    {kind::STR_CONCAT, g::text, rd::texts, true, false},
    {kind::STR_TRIM, g::text, rd::texts, true, false},
    {kind::HYB_IF, g::conditional, rd::as_given, false, false},
    {kind::HYB_COALESCE, g::conditional, rd::as_given, false, false},
    {kind::FIELD, g::column, rd::as_given, false, false},
    {kind::STRING, g::constant, rd::as_given, false, false},
    {kind::FUNC_SYSVAR, g::variable, rd::as_given, false, false},
    {kind::SUBSELECT, g::subquery, rd::as_given, false, false},
};

TEST(kind_table, rows_read_by_the_builders) {
    for (const auto& c : rows) {
        const kind_traits& row = traits(c.k);
        SCOPED_TRACE(row.display);
        EXPECT_EQ(row.group, c.group);
        EXPECT_EQ(row.reads, c.reads);
        EXPECT_EQ(row.null_strict, c.null_strict);
        EXPECT_EQ(row.three_valued, c.three_valued);
    }
}

// The argument positions where a text is read as a number, and how.
TEST(kind_table, argument_positions_read_as_numbers) {
    using n = number_arg;
    const std::pair<kind, std::vector<n>> cases[] = {
        {kind::OP_ADD, {n::real, n::real, n::real}},
        {kind::FUNC_SQRT, {n::real}},
        {kind::AGG_SUM, {n::real}},
        {kind::FUNC_ROUND, {n::real, n::whole}},
        {kind::FUNC_TRUNCATE, {n::real, n::whole}},
        {kind::STR_SUBSTR, {n::none, n::whole, n::whole}},
        {kind::STR_RIGHT, {n::none, n::whole}},
        {kind::STR_LOCATE, {n::none, n::none, n::whole}},
        {kind::CAST_DECIMAL, {n::exact}},
        {kind::DT_ADD_DAY, {n::none, n::whole, n::none}},
        {kind::DT_ADD_SECOND, {n::none, n::real, n::none}},
        // The amount of a YEAR_MONTH interval is its own 'y-m' text.
        {kind::DT_ADD_YEAR_MONTH, {n::none, n::none, n::none}},
        {kind::STR_CONCAT, {n::none, n::none, n::none}},
        {kind::FUNC_EQ, {n::none, n::none}},
        {kind::AGG_MIN, {n::none}},
        {kind::CAST_SIGNED, {n::none}},
    };
    for (const auto& [k, positions] : cases) {
        SCOPED_TRACE(traits(k).display);
        for (std::size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(reads_number_at(k, i), positions[i]) << i;
    }
    // A later argument is read as the third.
    EXPECT_EQ(reads_number_at(kind::OP_ADD, 7), number_arg::real);
}

// The kinds that may be NULL where no argument is, and why; every other kind never is.
TEST(kind_table, kinds_that_make_null_of_values) {
    const std::pair<kind, own_null> expected[] = {
        {kind::OP_DIV, own_null::zero_divisor},    {kind::OP_MOD, own_null::zero_divisor},
        {kind::FUNC_SQRT, own_null::negative},     {kind::DT_STR_TO_DATE, own_null::unread},
        {kind::CAST_DATE, own_null::cast_no_date}, {kind::CAST_DATETIME, own_null::cast_no_date},
        {kind::CAST_TIME, own_null::cast_no_date}, {kind::HYB_IF, own_null::chosen},
        {kind::HYB_CASE, own_null::chosen},        {kind::HYB_IFNULL, own_null::chosen},
        {kind::HYB_COALESCE, own_null::chosen},
    };
    for (auto row = kind_table_begin(); row != kind_table_end(); ++row) {
        SCOPED_TRACE(row->display);
        own_null want = row->reads == rd::dates ? own_null::not_a_date : own_null::never;
        for (const auto& [k, why] : expected) {
            if (k == row->kind) want = why;
        }
        EXPECT_EQ(row->nulls, want);
        // Only a kind that reads dates says how many of its arguments it reads so.
        const bool dates = row->nulls == own_null::not_a_date || row->nulls == own_null::cast_no_date;
        EXPECT_EQ(dates, row->date_operands > 0);
    }
    // A difference of two dates reads both.
    EXPECT_EQ(traits(kind::DT_TIMESTAMP_DIFF_DAY).date_operands, 2);
    EXPECT_EQ(traits(kind::DT_TIME_DIFF).date_operands, 2);
    EXPECT_EQ(traits(kind::DT_ADD_DAY).date_operands, 1);
}

TEST(kind_table, accumulators_are_the_group_stage_s_own) {
    std::set<kind> accumulators;
    for (auto row = kind_table_begin(); row != kind_table_end(); ++row) {
        if (row->accumulator) accumulators.insert(row->kind);
    }
    EXPECT_EQ(accumulators, (std::set<kind>{kind::AGG_COUNT, kind::AGG_COUNT_DISTINCT, kind::AGG_SUM, kind::AGG_AVG,
                                            kind::AGG_MIN, kind::AGG_MAX}));
}

}  // namespace
}  // namespace tarnelsql::query
