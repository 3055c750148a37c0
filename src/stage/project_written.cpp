// Values an INSERT ... SELECT writes, converted to the catalogue type of their field as MySQL
// converts them. A conversion that MySQL's strict mode may fail on (a text read as a number,
// a number read as a date) is refused: the pipeline would write the value unconverted.
#include <chrono>
#include <cmath>

#include "exception.h"
#include "mysql/temporal.h"
#include "projected.h"
#include "query/expr_kinds.h"
#include "stage/project.h"

namespace tarnelsql::stage {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_document;

namespace {

bool is_integer_type(bsoncxx::type t) { return t == bsoncxx::type::k_int32 || t == bsoncxx::type::k_int64; }

bool is_real_type(bsoncxx::type t) { return t == bsoncxx::type::k_double || t == bsoncxx::type::k_decimal128; }

// What the refusals call a value.
const char* value_word(const query::expr& e) {
    if (e.date_valued()) return "date";
    if (e.text_valued() || e.get_result_type() == bsoncxx::type::k_utf8) return "text";
    return "number";
}

[[noreturn]] void refuse(const query::expr& e, const char* field_kind, const std::string& name) {
    throw not_supported("INSERT ... SELECT of a " + std::string(value_word(e)) + " into the " + field_kind +
                        " column '" + name + "'");
}

// MySQL stores a number with a fraction in an integer field rounded to the nearest integer,
// a half to the even one (the C library's rint).
bsoncxx::types::value integer_of(const bsoncxx::types::value& number) {
    if (number.type() != bsoncxx::type::k_double) return number;
    const double real = std::nearbyint(number.get_double().value);
    // Beyond 64 bits MySQL's strict mode fails the statement.
    if (!(std::fabs(real) < 9.2e18))
        throw not_supported("INSERT ... SELECT of a number beyond 64 bits into an integer column");
    return bsoncxx::types::value(bsoncxx::types::b_int64{static_cast<std::int64_t>(real)});
}

}  // namespace

optional<bsoncxx::types::value> project::written_constant(const query::expr& e, bsoncxx::type target,
                                                          const std::string& name) {
    const auto value = e.bson();
    if (!value || value->type() != bsoncxx::type::k_utf8) return {};
    const std::string text(value->get_utf8().value);
    if (target == bsoncxx::type::k_date) {
        const auto us = mysql::read_datetime(text);
        if (!us) throw cannot_parse_date(text);
        // The field keeps milliseconds; MariaDB cuts a finer fraction.
        const std::int64_t ms = *us / 1000 - (*us % 1000 < 0 ? 1 : 0);
        return bsoncxx::types::value(bsoncxx::types::b_date{std::chrono::milliseconds(ms)});
    }
    const auto number = query::read_number(text);
    if (!number) refuse(e, "number", name);
    return is_integer_type(target) ? integer_of(*number) : *number;
}

bool project::build_written_conversion(const std::string& name, const query::expr::const_pointer& value,
                                       bsoncxx::type target) {
    const query::expr& e = *value;
    if (e.is_null()) return false;
    const query::expr::exprs operand{value};
    if (target == bsoncxx::type::k_utf8) {
        // A whole DATE() or CAST AS TIME item is written as its text already.
        const bool writes_text =
            e.get_type() == query::expr::type::CAST_DATE || e.get_type() == query::expr::type::CAST_TIME;
        if (writes_text || !needs_text(e)) return false;
        _project.append(kvp(name, [&](sub_document doc) { write_stored_text(doc, operand.begin()); }));
        return true;
    }
    const bool number_field = is_integer_type(target) || is_real_type(target);
    if (!number_field && target != bsoncxx::type::k_date) return false;
    if (e.is_constant() && !e.date_valued()) {
        if (const auto converted = written_constant(e, target, name)) {
            _project.append(kvp(name, [&](sub_document literal) { literal.append(kvp("$literal", *converted)); }));
            return true;
        }
    }
    if (target == bsoncxx::type::k_date) {
        if (e.date_valued()) return false;
        refuse(e, "date", name);
    }
    if (e.date_valued() || e.text_valued() || e.get_result_type() == bsoncxx::type::k_utf8) {
        // MySQL's number of a date is its digits, of a text the number it reads in it.
        if (!is_integer_type(target) || !e.date_valued()) refuse(e, "number", name);
        _project.append(kvp(name, [&](sub_document doc) {
            doc.append(kvp("$toLong", [&](sub_document digits) {
                digits.append(kvp("$dateToString", [&](sub_document inner) {
                    append_kvp(inner, "date", e);
                    inner.append(kvp("format", "%Y%m%d%H%M%S"));
                }));
            }));
        }));
        return true;
    }
    if (!is_integer_type(target) || !is_real_type(e.get_result_type())) return false;
    _project.append(kvp(name, [&](sub_document doc) { build_rounded_integer(doc, operand.begin()); }));
    return true;
}

}  // namespace tarnelsql::stage
