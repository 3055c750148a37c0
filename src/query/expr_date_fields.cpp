// The date parts MySQL reads also from a date with a zero month or day, and their values.
#include "query/expr_kinds.h"

namespace tarnelsql::query {

optional<date_field> zero_tolerant_part(expr::type kind) {
    switch (kind) {
        case expr::type::DT_YEAR: return date_field::year;
        case expr::type::DT_MONTH: return date_field::month;
        case expr::type::DT_DAYOFMONTH: return date_field::day;
        case expr::type::DT_QUARTER: return date_field::quarter;
        case expr::type::DT_YEAR_MONTH: return date_field::year_month;
        default: return {};
    }
}

std::int64_t date_field_value(date_field field, unsigned year, unsigned month, unsigned day) {
    switch (field) {
        case date_field::year: return year;
        case date_field::month: return month;
        case date_field::day: return day;
        case date_field::quarter: return (month + 2) / 3;
        case date_field::year_month: return year * 100LL + month;
    }
    return 0;
}

}  // namespace tarnelsql::query
