// Numbers as MySQL reads them: conditions and booleans as 1 and 0, a divisor of zero as
// NULL, CAST AS SIGNED of texts, dates and fractions.
#include <cstdint>

#include "projected.h"
#include "query/expr_kinds.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;

bool is_truth_value(const query::expr& e) {
    if (e.is_constant()) return e.bson() && e.bson()->type() == bsoncxx::type::k_bool;
    return e.get_result_type() == bsoncxx::type::k_bool;
}

// MySQL's number at the start of a text, after blanks: a sign, digits with a point and an
// exponent ("3.5e2abc" is 350, "+-1" and "card" none).
constexpr const char* leading_real = "^\\s*(?:[+](?=[0-9.]))?(-?(?:[0-9]+[.]?[0-9]*|[.][0-9]+)(?:[eE][+-]?[0-9]+)?)";
// The integer at the start of a text ("-2.5" is -2).
constexpr const char* leading_whole = "^\\s*[+]?(-?[0-9]+)";

}  // namespace

void stage::build_arithmetic(sub_document doc, const query::expr& e) {
    if (!query::divides_by_zero(e)) {
        append_func_args(doc, e);
        return;
    }
    doc.append(kvp("$cond", [&](sub_array cond) {
        cond.append([&](sub_document test) {
            test.append(kvp("$eq", [&](sub_array operands) {
                append_number(operands, e.args_begin() + 1);
                operands.append(std::int32_t{0});
            }));
        });
        cond.append(bsoncxx::types::b_null{});
        cond.append([&](sub_document quotient) { append_func_args(quotient, e); });
    }));
}

void stage::build_sqrt(sub_document doc, const query::expr& e) {
    if (!query::makes_null(e)) return append_func_args(doc, e);
    // MySQL's root of a negative number is NULL, where the backend's operator fails.
    doc.append(kvp("$cond", [&](sub_array cond) {
        cond.append([&](sub_document test) {
            test.append(kvp("$lt", [&](sub_array operands) {
                append_number(operands, e.args_begin());
                operands.append(std::int32_t{0});
            }));
        });
        cond.append(bsoncxx::types::b_null{});
        cond.append([&](sub_document root) { append_func_args(root, e); });
    }));
}

bool stage::reads_number(const query::expr& parent, query::expr::const_iterator it) const {
    const query::kind_traits& k = query::traits(parent.get_type());
    const auto index = static_cast<std::size_t>(it - parent.args_begin());
    if (query::reads_number_at(parent.get_type(), index) != query::number_arg::none) return true;
    if (k.reads != query::operand_reading::compared) return false;
    // MIN and MAX compare the values of their one operand among the rows: texts as texts.
    if (k.group == query::kind_group::aggregate) return !(*it)->text_valued();
    if (k.group != query::kind_group::comparison || parent.arg_count() != 2) return false;
    const auto other = it == parent.args_begin() ? parent.args_begin() + 1 : parent.args_begin();
    return compared_as_number(**it, **other);
}

bool stage::compared_as_number(const query::expr& e, const query::expr& other) const {
    // A text against a number or a condition: MySQL compares two doubles.
    if (e.text_valued()) return query::is_number_or_truth(other);
    // A condition against a number: (a > b) = 2 is 1 = 2, never true = 2.
    return !is_truth_value(other);
}

bool stage::compares_numbers(query::expr::const_iterator begin, query::expr::const_iterator end) const {
    bool truth = false, other = false, text = false, number = false;
    for (auto it = begin; it != end; ++it) {
        if ((*it)->is_null()) continue;
        (is_truth_value(**it) ? truth : other) = true;
        text = text || (*it)->text_valued();
        number = number || query::is_number_or_truth(**it);
    }
    return (truth && other) || (text && number);
}

void stage::append_value(sub_array arr, query::expr::const_iterator it, const query::expr& parent) {
    // A condition whose value is read where the result is no condition is 1 or 0.
    if (!is_truth_value(parent) && is_truth_value(**it)) return append_number(arr, it);
    append_arg(arr, it);
}

void stage::append_number(sub_array arr, query::expr::const_iterator it, query::number_arg how) {
    const query::expr& e = **it;
    if (e.text_valued()) {
        arr.append([&](sub_document doc) { build_leading_number(doc, e, how == query::number_arg::whole); });
    } else if (!is_truth_value(e)) {
        append_arg(arr, it);
    } else if (e.is_constant()) {
        arr.append(std::int32_t{e.bson()->get_bool().value ? 1 : 0});
    } else {
        arr.append([&](sub_document doc) { write_truth_number(doc, it); });
    }
}

void stage::write_truth_number(sub_document doc, query::expr::const_iterator it) {
    const query::expr& e = **it;
    const query::kind_traits& k = query::traits(e.get_type());
    const bsoncxx::types::value one{bsoncxx::types::b_int32{1}};
    const bsoncxx::types::value zero{bsoncxx::types::b_int32{0}};
    if (k.three_valued && !_projected.exists(e) && may_be_unknown(e)) return write_condition_value(doc, e, one, zero);
    const auto number = [&](sub_document d) {
        d.append(kvp("$cond", [&](sub_array operands) {
            append_arg(operands, it);
            operands.append(one, zero);
        }));
    };
    // A stored or chosen boolean may be NULL: "$cond" alone would read NULL as 0.
    // An IN subquery is NULL where its value or one of the subquery's is.
    const bool in_subquery = k.group == query::kind_group::subquery && e.arg_count() > 0;
    const bool never_null = k.three_valued || k.group == query::kind_group::null_test ||
                            k.group == query::kind_group::truth_test ||
                            (k.group == query::kind_group::subquery && !in_subquery);
    if ((never_null && !_projected.exists(e)) || _present.count(e.key())) return number(doc);
    doc.append(kvp("$cond", [&](sub_array operands) {
        operands.append([&](sub_document test) { write_null_test(test, it, true); });
        operands.append(bsoncxx::types::b_null{});
        operands.append(number);
    }));
}

void stage::append_number_kvp(sub_document doc, const std::string& key, query::expr::const_iterator it) {
    const query::expr& e = **it;
    if (e.text_valued()) {
        doc.append(kvp(key, [&](sub_document number) { build_leading_number(number, e, false); }));
        return;
    }
    if (!is_truth_value(e)) {
        append_kvp(doc, key, e);
        return;
    }
    if (e.is_constant()) {
        doc.append(kvp(key, std::int32_t{e.bson()->get_bool().value ? 1 : 0}));
        return;
    }
    doc.append(kvp(key, [&](sub_document number) { write_truth_number(number, it); }));
}

void stage::build_decimal_cast(sub_document doc, const query::expr& e) {
    const auto& limit = *e.decimal_limit();
    const bsoncxx::types::value lowest =
        limit.type() == bsoncxx::type::k_int64
            ? bsoncxx::types::value(bsoncxx::types::b_int64{-limit.get_int64().value})
            : bsoncxx::types::value(bsoncxx::types::b_double{-limit.get_double().value});
    doc.append(kvp("$let", [&](sub_document let) {
        let.append(kvp("vars", [&](sub_document vars) {
            vars.append(kvp("decimal", [&](sub_document rounded) {
                // An integer has no fraction to round.
                if (query::is_integral(*e.arg(0)->arg(0))) return build_expr(rounded, *e.arg(0));
                build_exact_round(rounded, e.args_begin(), static_cast<long>(*e.decimal_scale()), false);
            }));
        }));
        // "$min" and "$max" pass over a null, so the null test comes first.
        let.append(kvp("in", [&](sub_document in) {
            in.append(kvp("$cond", [&](sub_array cond) {
                cond.append([&](sub_document test) {
                    test.append(kvp("$eq", [&](sub_array operands) {
                        operands.append("$$decimal");
                        operands.append(bsoncxx::types::b_null{});
                    }));
                });
                cond.append(bsoncxx::types::b_null{});
                cond.append([&](sub_document clip) {
                    clip.append(kvp("$max", [&](sub_array upper) {
                        upper.append(lowest);
                        upper.append([&](sub_document inner) {
                            inner.append(kvp("$min", [&](sub_array lower) {
                                lower.append(limit);
                                lower.append("$$decimal");
                            }));
                        });
                    }));
                });
            }));
        }));
    }));
}

void stage::build_cast_signed(sub_document ret, const query::expr& exp) {
    const query::expr& operand = *exp.arg(0);
    switch (operand.get_result_type()) {
        case bsoncxx::type::k_utf8: return build_leading_number(ret, operand, true);
        case bsoncxx::type::k_date:
            // MySQL's number of a date is its digits: 20210304050607.
            ret.append(kvp("$toLong", [&](sub_document digits) {
                digits.append(kvp("$dateToString", [&](sub_document inner) {
                    append_format_date(inner, operand);
                    inner.append(kvp("format", "%Y%m%d%H%M%S"));
                }));
            }));
            return;
        case bsoncxx::type::k_double:
        case bsoncxx::type::k_decimal128: return build_rounded_integer(ret, exp.args_begin());
        default: append_number_kvp(ret, "$toLong", exp.args_begin());
    }
}

void stage::build_leading_number(sub_document ret, const query::expr& text, bool whole) {
    // MySQL reads the number a text begins with, after blanks ("3abc" is 3, " 7" is 7), and 0
    // when there is none; the server's conversions fail on all but a whole number.
    const auto found = [&](sub_document find) {
        find.append(kvp("$regexFind", [&](sub_document args) {
            args.append(kvp("input", [&](sub_document input) { input.append(kvp("$toString", "$$text")); }));
            args.append(kvp("regex", whole ? leading_whole : leading_real));
        }));
    };
    const auto leading_number = [&](sub_document let) {
        let.append(kvp("vars", [&](sub_document vars) { vars.append(kvp("found", found)); }));
        let.append(kvp("in", [&](sub_document in) {
            in.append(kvp("$cond", [&](sub_array branches) {
                branches.append([&](sub_document test) {
                    test.append(kvp("$eq", [&](sub_array operands) {
                        operands.append("$$found");
                        operands.append(bsoncxx::types::b_null{});
                    }));
                });
                if (whole) {
                    branches.append(std::int64_t{0});
                } else {
                    branches.append(0.0);
                }
                branches.append([&](sub_document number) {
                    number.append(kvp(whole ? "$toLong" : "$toDouble", [&](sub_document element) {
                        element.append(kvp("$arrayElemAt", [&](sub_array operands) {
                            operands.append("$$found.captures");
                            operands.append(0);
                        }));
                    }));
                });
            }));
        }));
    };
    ret.append(kvp("$let", [&](sub_document let) {
        let.append(kvp("vars", [&](sub_document vars) { append_kvp(vars, "text", text); }));
        let.append(kvp("in", [&](sub_document in) {
            // NULL (or a missing field) stays NULL.
            in.append(kvp("$cond", [&](sub_array branches) {
                branches.append([&](sub_document test) {
                    test.append(kvp("$eq", [&](sub_array operands) {
                        operands.append([&](sub_document present) {
                            present.append(kvp("$ifNull", [&](sub_array values) {
                                values.append("$$text");
                                values.append(bsoncxx::types::b_null{});
                            }));
                        });
                        operands.append(bsoncxx::types::b_null{});
                    }));
                });
                branches.append(bsoncxx::types::b_null{});
                branches.append([&](sub_document inner) { inner.append(kvp("$let", leading_number)); });
            }));
        }));
    }));
}

void stage::build_rounded_integer(sub_document ret, query::expr::const_iterator it) {
    // MySQL rounds a number with a fraction to the nearest integer; "$toLong" alone cuts it.
    ret.append(kvp("$toLong", [&](sub_document rounded) {
        if (query::form_of(**it).exact) return build_exact_round(rounded, it, 0, false);
        // A double rounds half to even, as "$round" does.
        rounded.append(kvp("$round", [&](sub_array operands) {
            append_arg(operands, it);
            operands.append(0);
        }));
    }));
}

}  // namespace tarnelsql::stage
