// Date arithmetic, EXTRACT units, DATE_FORMAT and TIMESTAMPDIFF.
#include <cctype>
#include <string>

#include "exception.h"
#include "stage/stage.h"
#include "utils/date_format.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;

// The direction of a DATE_ADD (1) or DATE_SUB (-1) node: its third argument's text.
int add_sign(const query::expr& exp) { return std::stoi(exp.arg(2)->value(0)); }

bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

void stage::append_date_arg(sub_array arr, const query::expr& e, const char* conversion) {
    if (e.is_cast_date_type()) {
        append_operand(arr, e);
        return;
    }
    arr.append([&](sub_document doc) { append_kvp(doc, conversion, e); });
}

void stage::append_date_kvp(sub_document doc, const std::string& key, const query::expr& e, const char* conversion) {
    if (e.is_cast_date_type()) {
        append_kvp(doc, key, e);
        return;
    }
    doc.append(kvp(key, [&](sub_document inner) { append_kvp(inner, conversion, e); }));
}

void stage::build_extract(sub_document ret, const query::expr& e, const std::string& format) {
    ret.append(kvp("$toInt", [&](sub_document to_int) {
        to_int.append(kvp("$dateToString", [&](sub_document inner) {
            if (e.is_cast_date_type()) {
                append_kvp(inner, "date", e);
            } else {
                inner.append(kvp("date", [&](sub_document d) { append_kvp(d, "$toDateTime", e); }));
            }
            inner.append(kvp("format", format));
        }));
    }));
}

void stage::build_date_format(sub_document ret, const query::expr& exp) {
    const auto date = exp.arg(0);
    const auto format = exp.arg(1);
    // The format is translated here, once; a format read from a column cannot be.
    if (!format->is_constant()) throw not_supported("DATE_FORMAT with a format that is not a constant");
    ret.append(kvp("$dateToString", [&](sub_document inner) {
        const auto value = date->bson();
        if (date->is_constant() && value && value->type() == bsoncxx::type::k_date) {
            inner.append(kvp("date", *value));
        } else if (date->is_cast_date_type()) {
            append_kvp(inner, "date", *date);
        } else {
            inner.append(kvp("date", [&](sub_document d) { append_kvp(d, "$toDateTime", *date); }));
        }
        inner.append(kvp("format", utils::date_to_mongo(format->value(0))));
    }));
}

void stage::build_date_add_ms(sub_document ret, const query::expr& exp) {
    // Milliseconds per unit, by kind minus DT_ADD_SECOND; the month units are not used here.
    static const long long multipliers[] = {1000, 1, 1, 1, 604800000, 86400000, 3600000, 60000};
    long long multiplier = multipliers[static_cast<int>(exp.get_type()) - static_cast<int>(type::DT_ADD_SECOND)];
    if (add_sign(exp) < 1) multiplier = -multiplier;
    ret.append(kvp("$add", [&](sub_array outer) {
        append_date_arg(outer, *exp.arg(0), "$toDateTime");
        outer.append([&](sub_document doc) {
            doc.append(kvp("$multiply", [&](sub_array arr) {
                append_args(arr, exp.args_begin() + 1, exp.args_end() - 1);
                arr.append(multiplier);
            }));
        });
    }));
}

void stage::build_date_add_month(sub_document ret, const query::expr& exp, int factor) {
    const int sign = add_sign(exp);
    if (sign < 0) factor = -factor;
    ret.append(kvp("$addMonth", [&](sub_array outer) {
        append_date_arg(outer, *exp.arg(0), "$toDateTime");
        if (sign >= 0 && factor == 1) {
            append_arg(outer, exp.args_begin() + 1);
            return;
        }
        outer.append([&](sub_document doc) {
            doc.append(kvp("$multiply", [&](sub_array arr) {
                append_arg(arr, exp.args_begin() + 1);
                arr.append(factor);
            }));
        });
    }));
}

void stage::build_date_add_year_month(sub_document ret, const query::expr& exp) {
    std::string interval = exp.arg(1)->value(0);
    int text_sign = 1;
    if (!interval.empty() && interval[0] == '-') {
        text_sign = -1;
        interval.erase(0, 1);
    }
    const std::size_t dash = interval.find('-');
    if (dash == std::string::npos) throw not_supported("Interval format");
    const std::string years_text = interval.substr(0, dash);
    const std::string months_text = interval.substr(dash + 1);
    if (!all_digits(years_text) || !all_digits(months_text)) throw not_supported("Interval format");
    // Every date lies within 10000 years: a longer interval has no date to reach.
    constexpr std::size_t max_digits = 6;
    constexpr long long max_months = 10000LL * 12;
    if (years_text.size() > max_digits || months_text.size() > max_digits ||
        std::stoll(years_text) * 12 + std::stoll(months_text) > max_months) {
        throw not_supported("YEAR_MONTH interval '" + exp.arg(1)->value(0) + "' beyond 10000 years");
    }
    const int years = std::stoi(years_text);
    const int months = std::stoi(months_text);
    const int sign = add_sign(exp);
    ret.append(kvp("$addMonth", [&](sub_array outer) {
        append_date_arg(outer, *exp.arg(0), "$toDateTime");
        outer.append([&](sub_document doc) {
            doc.append(kvp("$add", [&](sub_array sum) {
                sum.append([&](sub_document product) {
                    product.append(kvp("$multiply", [&](sub_array arr) { arr.append(years, text_sign * sign * 12); }));
                });
                sum.append(sign * months * text_sign);
            }));
        });
    }));
}

void stage::build_timestamp_diff(sub_document ret, const query::expr& exp, const char* unit) {
    ret.append(kvp("$timestampDiff", [&](sub_array arr) {
        arr.append(unit);
        append_args(arr, exp.args_begin(), exp.args_end());
    }));
}

}  // namespace tarnelsql::stage
