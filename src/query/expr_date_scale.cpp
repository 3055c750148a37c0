// The digits of a second that MySQL shows for the values of a date expression: its type's
// DATETIME(n). One rule per kind of date expression; the gateway's column definitions and the
// texts the pipelines make of dates both read it.
#include <algorithm>
#include <string_view>

#include "query/expr.h"
#include "query/expr_kinds.h"

namespace tarnelsql::query {

namespace {

using t = expr::type;

// MySQL keeps microseconds: no date shows more digits, and a number of unfixed decimals (a
// double) adds all six.
constexpr unsigned most_digits = 6;

unsigned capped(unsigned digits) { return std::min(digits, most_digits); }

// The digits a number of seconds adds to a date: the decimals of MySQL's number (none for a
// whole number, 1 for 1.5), all six for a double; unknown for an exact number of untold
// decimals (a quotient).
optional<unsigned> amount_digits(const expr& amount) {
    const number_form form = form_of(amount);
    if (form.decimals) return capped(*form.decimals);
    if (!form.exact) return most_digits;
    return {};
}

// STR_TO_DATE's type from a constant format: DATETIME(6) where it reads a fraction (%f), a
// DATETIME otherwise; a format without a part of a day makes a TIME, which is no date.
optional<unsigned> format_digits(std::string_view format) {
    bool day = false;
    bool fraction = false;
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        const char specifier = format[++i];
        if (specifier == 'f') fraction = true;
        if (std::string_view("abcDdejMmUuVvWwXxYy").find(specifier) != std::string_view::npos) day = true;
    }
    if (!day) return {};
    return fraction ? most_digits : 0u;
}

// The most digits of the values a conditional, MIN or MAX may take; NULLs take no part.
optional<unsigned> results_digits(const expr& e) {
    optional<unsigned> most;
    for (const expr* result : results_of(e)) {
        if (result->is_null()) continue;
        const auto digits = result->date_scale();
        if (!digits) return {};
        most = std::max(most.value_or(0), *digits);
    }
    return most;
}

// DATE_ADD and DATE_SUB (the date, the amount and the direction): the date's digits, or the
// amount's where a number of seconds has more.
optional<unsigned> moved_digits(const expr& e) {
    if (e.arg_count() != 3) return {};
    const auto date = e.arg(0)->date_scale();
    const auto amount = e.get_type() == t::DT_ADD_SECOND ? amount_digits(*e.arg(1)) : optional<unsigned>(0u);
    if (!date || !amount) return {};
    return std::max(*date, *amount);
}

}  // namespace

optional<unsigned> expr::date_scale() const {
    if (!date_valued()) return {};
    if (is_day_only()) return 0u;
    switch (_type) {
        case type::FIELD:
        case type::REF:
            // A derived table's column shows the digits of its item; a catalogue date column
            // holds the backend's milliseconds: MySQL's DATETIME(3).
            if (_fraction_digits) return _fraction_digits;
            if (get_result_type() == bsoncxx::type::k_date) return 3u;
            return {};
        case type::CAST_DATETIME:
        case type::DT_NOW:
        case type::DT_UTC_TIMESTAMP:
            if (_fraction_digits) return capped(*_fraction_digits);
            return {};
        case type::DT_STR_TO_DATE:
            if (_args.size() != 2) return {};
            // A format known only per row: MySQL's DATETIME(6).
            if (_args[1]->get_type() != type::STRING) return most_digits;
            return format_digits(_args[1]->value_view());
        default: break;
    }
    if (traits(_type).group == kind_group::date && traits(_type).type == bsoncxx::type::k_date)
        return moved_digits(*this);
    return results_digits(*this);
}

}  // namespace tarnelsql::query
