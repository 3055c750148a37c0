// Numbers, dates and conditions where a text is read (CONCAT, UPPER, LENGTH, SUBSTR, ...):
// MySQL's text of them, since the server's text operators take texts only.
#include <algorithm>
#include <string>

#include "query/expr_kinds.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;

// Whether MySQL's text of the date value `e` shows milliseconds: a catalogue date column
// holds the backend's milliseconds (a DATETIME(3)), and so does date arithmetic over one, a
// fractional number of seconds added, and a conditional that may give such a value.
bool shows_milliseconds(const query::expr& e) {
    if (e.is_constant() || !e.date_valued()) return false;
    if (e.is_field()) return true;
    const auto any_shows = [&](query::expr::const_iterator first) {
        return std::any_of(first, e.args_end(), [](const auto& a) { return shows_milliseconds(*a); });
    };
    switch (query::traits(e.get_type()).group) {
        case query::kind_group::conditional:
        case query::kind_group::aggregate: return any_shows(e.args_begin());
        case query::kind_group::date:
            // DATE_ADD and DATE_SUB: the date, the amount and the direction.
            if (query::traits(e.get_type()).type != bsoncxx::type::k_date || e.arg_count() != 3) return false;
            if (shows_milliseconds(*e.arg(0))) return true;
            return e.get_type() == type::DT_ADD_SECOND && !query::is_integral(*e.arg(1));
        default: return false;
    }
}

// The "$dateToString" format of a date value's text; none for a value that is no date.
const char* date_text_format(const query::expr& e) {
    if (e.is_day_only()) return "%Y-%m-%d";
    switch (e.get_type()) {
        case type::CAST_TIME: return "%H:%M:%S";
        case type::CAST_DATETIME: return "%Y-%m-%d %H:%M:%S";
        default: break;
    }
    if (!e.date_valued()) return nullptr;
    return shows_milliseconds(e) ? "%Y-%m-%d %H:%M:%S.%L" : "%Y-%m-%d %H:%M:%S";
}

// A condition is read as 1 or 0 where a text is made of it, like a number.
bool is_number_or_condition(bsoncxx::type t) { return query::is_number_type(t) || t == bsoncxx::type::k_bool; }

// The text of an integer or boolean constant, as MySQL writes it; none for other values.
optional<std::string> constant_text(const query::expr& e) {
    const auto value = e.bson();
    if (!e.is_constant() || !value) return {};
    switch (value->type()) {
        case bsoncxx::type::k_int32: return std::to_string(value->get_int32().value);
        case bsoncxx::type::k_int64: return std::to_string(value->get_int64().value);
        case bsoncxx::type::k_bool: return std::string(value->get_bool().value ? "1" : "0");
        case bsoncxx::type::k_double: return number_constant_text(e);
        default: return {};
    }
}

}  // namespace

bool stage::needs_text(const query::expr& e) const {
    if (e.is_null()) return false;
    if (date_text_format(e)) return true;
    if (e.is_constant()) {
        const auto value = e.bson();
        return value && is_number_or_condition(value->type());
    }
    return is_number_or_condition(e.get_result_type());
}

void stage::write_text(sub_document doc, query::expr::const_iterator it) {
    const query::expr& e = **it;
    if (const char* format = date_text_format(e)) {
        doc.append(kvp("$dateToString", [&](sub_document inner) {
            append_kvp(inner, "date", e);
            inner.append(kvp("format", format));
        }));
        return;
    }
    if (write_number_text(doc, it)) return;
    append_number_kvp(doc, "$toString", it);
}

bool stage::reads_text(const query::expr& parent) const {
    return query::traits(parent.get_type()).reads == query::operand_reading::texts;
}

void stage::append_text(sub_array arr, query::expr::const_iterator it) {
    if (!needs_text(**it)) return append_arg(arr, it);
    if (const auto text = constant_text(**it)) return arr.append(*text);
    arr.append([&](sub_document doc) { write_text(doc, it); });
}

void stage::append_text_kvp(sub_document doc, const std::string& key, query::expr::const_iterator it) {
    if (!needs_text(**it)) return append_kvp(doc, key, **it);
    if (const auto text = constant_text(**it)) return doc.append(kvp(key, *text));
    doc.append(kvp(key, [&](sub_document inner) { write_text(inner, it); }));
}

}  // namespace tarnelsql::stage
