// Date arithmetic, EXTRACT units, DATE_FORMAT and TIMESTAMPDIFF.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "exception.h"
#include "mysql/temporal.h"
#include "query/expr_kinds.h"
#include "stage/number_date_forms.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;

// The direction of a DATE_ADD (1) or DATE_SUB (-1) node: its third argument's text.
int add_sign(const query::expr& exp) { return std::stoi(exp.arg(2)->value(0)); }

// The date operand of DATE_ADD and its siblings. On a text or a number MySQL answers a text
// whose form follows each value ('2021-03-05', '2021-03-05 05:06:07.000000'), which a date of
// the backend does not carry; constants were computed as MySQL computes them already.
const query::expr& date_add_operand(const query::expr& exp) {
    const query::expr& operand = *exp.arg(0);
    if (!operand.date_valued() &&
        (operand.get_result_type() == bsoncxx::type::k_utf8 || query::is_number_or_truth(operand))) {
        throw not_supported(
            "Date arithmetic (DATE_ADD, DATE_SUB, + INTERVAL) on a text or a number with a value or amount read from rows");
    }
    return operand;
}

bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

void stage::append_interval_amount(sub_array arr, const query::expr& exp) {
    const auto amount = exp.args_begin() + 1;
    const query::expr& e = **amount;
    // A text is read in each row as the number it begins with: an integer but for SECOND.
    if (e.text_valued()) return append_number(arr, amount, query::reads_number_at(exp.get_type(), 1));
    // SECOND keeps a fraction; every other unit counts whole units, as MySQL rounds them.
    if (exp.get_type() == type::DT_ADD_SECOND || query::is_integral(e)) return append_number(arr, amount);
    const auto value = e.bson();
    if (e.is_constant() && value && value->type() == bsoncxx::type::k_double) {
        // An exact literal rounds half away from zero.
        const double rounded = std::round(value->get_double().value);
        constexpr double exact_limit = 9007199254740992.0;  // 2^53
        if (std::fabs(rounded) < exact_limit) {
            arr.append(static_cast<std::int64_t>(rounded));
        } else {
            arr.append(rounded);
        }
        return;
    }
    if (e.is_field() && e.get_result_type() == bsoncxx::type::k_double) {
        // A double rounds half to even, as "$round" does.
        arr.append([&](sub_document doc) {
            doc.append(kvp("$round", [&](sub_array operands) {
                append_arg(operands, amount);
                operands.append(0);
            }));
        });
        return;
    }
    // Any other value rounds half away from zero: sign(n) * floor(|n| + 0.5).
    arr.append([&](sub_document doc) {
        doc.append(kvp("$let", [&](sub_document let) {
            let.append(kvp("vars", [&](sub_document vars) { append_kvp(vars, "amount", e); }));
            let.append(kvp("in", [&](sub_document in) {
                in.append(kvp("$multiply", [&](sub_array factors) {
                    factors.append([&](sub_document sign) {
                        sign.append(kvp("$cond", [&](sub_array branches) {
                            branches.append([&](sub_document lt) {
                                lt.append(kvp("$lt", [&](sub_array operands) {
                                    operands.append("$$amount");
                                    operands.append(0);
                                }));
                            });
                            branches.append(-1);
                            branches.append(1);
                        }));
                    });
                    factors.append([&](sub_document floor) {
                        floor.append(kvp("$floor", [&](sub_document add) {
                            add.append(kvp("$add", [&](sub_array terms) {
                                terms.append([&](sub_document abs) { abs.append(kvp("$abs", "$$amount")); });
                                terms.append(0.5);
                            }));
                        }));
                    });
                }));
            }));
        }));
    });
}

void stage::append_date_arg(sub_array arr, const query::expr& e, const char* conversion) {
    if (e.is_cast_date_type()) {
        append_operand(arr, e);
        return;
    }
    arr.append([&](sub_document doc) { append_converted_date(doc, conversion, e); });
}

void stage::append_date_kvp(sub_document doc, const std::string& key, const query::expr& e, const char* conversion) {
    if (e.is_cast_date_type()) {
        append_kvp(doc, key, e);
        return;
    }
    doc.append(kvp(key, [&](sub_document inner) { append_converted_date(inner, conversion, e); }));
}

void stage::append_truth_as_number(sub_document doc, const query::expr& e) {
    doc.append(kvp("$cond", [&](sub_array branches) {
        branches.append([&](sub_document test) { append_kvp(test, "$toBool", e); });
        branches.append(1);
        branches.append(0);
    }));
}

void stage::append_converted_date(sub_document doc, const std::string& conversion, const query::expr& e,
                                  number_reading reading) {
    if (!query::is_number_or_truth(e)) return append_kvp(doc, conversion, e);
    // MySQL reads a number as the digits of a date (number_date_forms); a number of no such
    // form is no date (NULL, or the zero date where it is compared with a date). The date is
    // written as its fourteen digits, which the conversion reads as a text.
    // The first number with a time of day, whose fraction is a fraction of its second.
    constexpr std::int64_t first_with_time = 101000000;
    const bool compared = reading == number_reading::compared;
    // A day ("$toDate") holds no fraction, nor does a whole number.
    const bool fraction =
        reading != number_reading::whole_seconds && conversion == "$toDateTime" && !query::is_integral(e);
    const bsoncxx::types::value no_date_value =
        compared
            ? bsoncxx::types::value(bsoncxx::types::b_date{std::chrono::milliseconds(mysql::zero_datetime_us / 1000)})
            : bsoncxx::types::value(bsoncxx::types::b_null{});
    const auto no_date = [&](sub_document branch) { branch.append(kvp("then", no_date_value)); };
    const auto value = [&](sub_array operands) {
        if (fraction) return operands.append("$$v");
        if (e.get_result_type() != bsoncxx::type::k_bool && !(e.bson() && e.bson()->type() == bsoncxx::type::k_bool)) {
            return operands.append([&](sub_document v) { append_kvp(v, "$toDouble", e); });
        }
        operands.append([&](sub_document v) { append_truth_as_number(v, e); });
    };
    // The number without its fraction, which no form of a date reads.
    const auto whole = [&](sub_document number) {
        number.append(kvp("$toLong", [&](sub_document cut) {
            cut.append(kvp("$truncate", [&](sub_array operands) {
                value(operands);
                operands.append(0);
            }));
        }));
    };
    const auto branches = [&](sub_array list) {
        // A NULL stays NULL, also where a number of no date's form is the zero date.
        if (compared) {
            list.append([&](sub_document branch) {
                branch.append(kvp("case", [&](sub_document lte) {
                    lte.append(
                        kvp("$lte", [&](sub_array operands) { operands.append("$$n", bsoncxx::types::b_null{}); }));
                }));
                branch.append(kvp("then", bsoncxx::types::b_null{}));
            });
        }
        for (const number_date_form& f : number_date_forms) {
            // Below the form and above the one before it: no date.
            list.append([&](sub_document branch) {
                branch.append(kvp("case", [&](sub_document lt) {
                    lt.append(kvp("$lt", [&](sub_array operands) { operands.append("$$n", f.below); }));
                }));
                no_date(branch);
            });
            list.append([&](sub_document branch) {
                branch.append(kvp("case", [&](sub_document lte) {
                    lte.append(kvp("$lte", [&](sub_array operands) { operands.append("$$n", f.last); }));
                }));
                branch.append(kvp("then", [&](sub_document text) {
                    text.append(kvp("$toString", [&](sub_document product) {
                        product.append(kvp("$multiply", [&](sub_array factors) {
                            factors.append([&](sub_document sum) {
                                sum.append(kvp("$add", [&](sub_array terms) { terms.append("$$n", f.offset); }));
                            });
                            factors.append(f.factor);
                        }));
                    }));
                }));
            });
        }
    };
    const auto converted = [&](sub_document out) {
        out.append(kvp(conversion, [&](sub_document inner) {
            inner.append(kvp("$let", [&](sub_document let) {
                let.append(kvp("vars", [&](sub_document vars) { vars.append(kvp("n", whole)); }));
                let.append(kvp("in", [&](sub_document in) {
                    in.append(kvp("$switch", [&](sub_document choice) {
                        choice.append(kvp("branches", branches));
                        choice.append(kvp("default", no_date_value));
                    }));
                }));
            }));
        }));
    };
    if (!fraction) return converted(doc);
    // The fraction of a number with a time of day is kept, to the millisecond the backend
    // holds, cut as MySQL cuts a DATETIME(3).
    doc.append(kvp("$let", [&](sub_document let) {
        let.append(kvp("vars", [&](sub_document vars) { append_kvp(vars, "v", e); }));
        let.append(kvp("in", [&](sub_document in) {
            in.append(kvp("$add", [&](sub_array terms) {
                terms.append([&](sub_document date) { converted(date); });
                terms.append([&](sub_document ms) {
                    ms.append(kvp("$cond", [&](sub_array choice) {
                        choice.append([&](sub_document gte) {
                            gte.append(
                                kvp("$gte", [&](sub_array operands) { operands.append("$$v", first_with_time); }));
                        });
                        choice.append([&](sub_document to_long) {
                            to_long.append(kvp("$toLong", [&](sub_document cut) {
                                cut.append(kvp("$truncate", [&](sub_array operands) {
                                    operands.append([&](sub_document product) {
                                        product.append(kvp("$multiply", [&](sub_array factors) {
                                            factors.append([&](sub_document rest) {
                                                rest.append(kvp("$subtract", [&](sub_array pair) {
                                                    pair.append("$$v");
                                                    pair.append([&](sub_document t) {
                                                        t.append(
                                                            kvp("$truncate", [&](sub_array a) { a.append("$$v", 0); }));
                                                    });
                                                }));
                                            });
                                            factors.append(1000);
                                        }));
                                    });
                                    operands.append(0);
                                }));
                            }));
                        });
                        choice.append(0);
                    }));
                });
            }));
        }));
    }));
}

void stage::build_extract(sub_document ret, const query::expr& e, const std::string& format) {
    ret.append(kvp("$toInt", [&](sub_document to_int) {
        to_int.append(kvp("$dateToString", [&](sub_document inner) {
            if (e.is_cast_date_type()) {
                append_kvp(inner, "date", e);
            } else {
                inner.append(kvp("date", [&](sub_document d) { append_converted_date(d, "$toDateTime", e); }));
            }
            inner.append(kvp("format", format));
        }));
    }));
}

void stage::build_date_add_ms(sub_document ret, const query::expr& exp) {
    // Milliseconds per unit, by kind minus DT_ADD_SECOND; the month units are not used here.
    static const long long multipliers[] = {1000, 1, 1, 1, 604800000, 86400000, 3600000, 60000};
    long long multiplier = multipliers[static_cast<int>(exp.get_type()) - static_cast<int>(type::DT_ADD_SECOND)];
    if (add_sign(exp) < 1) multiplier = -multiplier;
    ret.append(kvp("$add", [&](sub_array outer) {
        append_date_arg(outer, date_add_operand(exp), "$toDateTime");
        outer.append([&](sub_document doc) {
            doc.append(kvp("$multiply", [&](sub_array arr) {
                append_interval_amount(arr, exp);
                arr.append(multiplier);
            }));
        });
    }));
}

void stage::build_date_add_month(sub_document ret, const query::expr& exp, int factor) {
    const int sign = add_sign(exp);
    if (sign < 0) factor = -factor;
    ret.append(kvp("$addMonth", [&](sub_array outer) {
        append_date_arg(outer, date_add_operand(exp), "$toDateTime");
        if (sign >= 0 && factor == 1) {
            append_interval_amount(outer, exp);
            return;
        }
        outer.append([&](sub_document doc) {
            doc.append(kvp("$multiply", [&](sub_array arr) {
                append_interval_amount(arr, exp);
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
        append_date_arg(outer, date_add_operand(exp), "$toDateTime");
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
