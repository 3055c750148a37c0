// Operands, the generic operator form, comparisons, NOT, IS NULL, IN and BETWEEN.
#include "check.h"
#include "exception.h"
#include "projected.h"
#include "query/expr_kinds.h"
#include "stage/stage.h"
#include <algorithm>
#include <memory>
#include <vector>

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;

// The operator with the field on its left when the constant was written first.
type mirrored(type kind) {
    switch (kind) {
        case type::FUNC_LT: return type::FUNC_GT;
        case type::FUNC_LE: return type::FUNC_GE;
        case type::FUNC_GT: return type::FUNC_LT;
        case type::FUNC_GE: return type::FUNC_LE;
        default: return kind;
    }
}

// The query operator of a comparison: "$" and the kind's operator word.
std::string comparison_operator(type kind) { return std::string("$") + query::traits(kind).word; }

std::int64_t integer_value(const bsoncxx::types::value& v) {
    if (v.type() == bsoncxx::type::k_int32) return v.get_int32().value;
    if (v.type() == bsoncxx::type::k_int64) return v.get_int64().value;
    return 0;
}

// The constant of a query-form comparison, read as the field's type where the server
// would not: a date text against a date field, an integer against a boolean field (a
// condition an earlier stage computed included).
query::expr::const_pointer implicit_type_conversion(const query::expr& e, const projected& computed) {
    const auto c = e.arg_const();
    QL_CHECK(c != e.args_end(), "implicit conversion with no constant value requested");
    const auto f = e.arg_field_or_projected(computed);
    query::expr::const_pointer rh = *c;
    if (f != e.args_end()) {
        const bsoncxx::type field_type = (*f)->get_result_type();
        if (field_type == bsoncxx::type::k_date && (*c)->get_type() == type::STRING) {
            auto cast = std::make_shared<query::expr>(e, type::CAST_DATETIME, query::expr::exprs{*c});
            if (cast->bson()) rh = cast;
        } else if (field_type == bsoncxx::type::k_bool && (*c)->bson() &&
                   ((*c)->bson()->type() == bsoncxx::type::k_int64 || (*c)->bson()->type() == bsoncxx::type::k_int32)) {
            // An integer literal, or a text read as one.
            rh = std::make_shared<query::expr>(**c, integer_value(*(*c)->bson()) != 0);
        }
    }
    QL_CHECK(rh->is_constant(), "implicit type conversion must return a constant expression");
    return rh;
}

}  // namespace

void stage::append_constant(sub_array arr, const bsoncxx::types::value& value) {
    if (reads_as_path(value)) {
        arr.append([&](sub_document literal) { literal.append(kvp("$literal", value)); });
    } else {
        arr.append(value);
    }
}

void stage::append_operand(sub_array arr, const query::expr& a) {
    if (const auto value = a.bson()) {
        append_constant(arr, *value);
    } else if (_projected.exists(a)) {
        check_field_name(a);
        arr.append(_projected.rh(a));
    } else if (query::traits(a.get_type()).accumulator) {
        if (_step == step::group_fact) {
            arr.append("$" + a.canonical_name());
        } else {
            arr.append([&](sub_document doc) { build_expr(doc, a); });
        }
    } else if (a.is_field()) {
        check_field_name(a);
        arr.append(_projected.rh(a));
    } else if (a.get_type() == type::FUNC_USERVAR || a.get_type() == type::FUNC_SYSVAR) {
        append_constant(arr, bsoncxx::types::value(bsoncxx::types::b_utf8{a.value(0)}));
    } else {
        QL_CHECK(!a.is_constant(), "constant expression without a value: " + a.repr());
        arr.append([&](sub_document doc) { build_expr(doc, a); });
    }
}

void stage::append_args(sub_array arr, query::expr::const_iterator begin, query::expr::const_iterator end) {
    for (auto it = begin; it != end; ++it) append_operand(arr, **it);
}

void stage::append_arg(sub_array arr, query::expr::const_iterator it) { append_args(arr, it, it + 1); }

void stage::append_func_args(sub_document doc, const query::expr& e) {
    if (e.get_type() == type::COND_AND) {
        append_and(doc, e.args());
        return;
    }
    if (e.get_type() == type::FUNC_IN || e.get_type() == type::FUNC_NIN) {
        build_in_list(doc, e);
        return;
    }
    if (query::traits(e.get_type()).reads == query::operand_reading::conditions) {
        for (const auto& member : e.args()) check_truth_operand(*member);
    }
    const auto append_value = [&](sub_array arr, query::expr::const_iterator it) {
        if (reads_text(e)) {
            append_text(arr, it);
        } else if (reads_number(e, it)) {
            append_number(arr, it);
        } else {
            append_arg(arr, it);
        }
    };
    // <=> reads a missing field as NULL, as it reads a NULL value: two of them are equal.
    const bool missing_as_null = e.null_safe() && std::none_of(e.args_begin(), e.args_end(), [](const auto& a) {
                                     return a->is_constant() && !a->is_null();
                                 });
    doc.append(kvp(func_name(e), [&](sub_array arr) {
        for (auto it = e.args_begin(); it != e.args_end(); ++it) {
            if (!missing_as_null || (*it)->is_constant()) {
                append_value(arr, it);
                continue;
            }
            arr.append([&](sub_document value) {
                value.append(kvp("$ifNull", [&](sub_array operands) {
                    append_value(operands, it);
                    operands.append(bsoncxx::types::b_null{});
                }));
            });
        }
    }));
}

void stage::append_list(sub_array arr, const query::expr& e) {
    const bool numbers = compares_numbers(e.args_begin(), e.args_end());
    arr.append([&](sub_array list) {
        for (auto it = e.args_begin() + 1; it != e.args_end(); ++it) {
            if ((*it)->is_null()) continue;
            if (numbers) {
                append_number(list, it);
            } else {
                append_arg(list, it);
            }
        }
    });
}

void stage::append_tested(sub_array arr, const query::expr& e) {
    // A condition tested against numbers is 1 or 0: (a > 1) IN (0, 3) never holds for 3.
    if (compares_numbers(e.args_begin(), e.args_end())) return append_number(arr, e.args_begin());
    append_arg(arr, e.args_begin());
}

void stage::build_in_list(sub_document doc, const query::expr& e) {
    const bool with_null = std::any_of(e.args_begin() + 1, e.args_end(), [](const auto& a) { return a->is_null(); });
    std::vector<query::expr::const_iterator> nullable;
    for (auto it = e.args_begin() + 1; it != e.args_end(); ++it) {
        if (!(*it)->is_constant()) nullable.push_back(it);
    }
    const auto found = [&](sub_document in) {
        in.append(kvp(with_null || !nullable.empty() ? "$in" : func_name(e), [&](sub_array arr) {
            append_tested(arr, e);
            append_list(arr, e);
        }));
    };
    if (!with_null && nullable.empty()) return found(doc);
    // As in MySQL a NULL in the list makes the answer NULL where no member is equal:
    // x IN (NULL, 1) is true or NULL, x NOT IN (NULL, 1) false or NULL, never true.
    const bool in = e.get_type() == type::FUNC_IN;
    doc.append(kvp("$cond", [&](sub_array cond) {
        cond.append(found);
        cond.append(in);
        if (with_null) return cond.append(bsoncxx::types::b_null{});
        cond.append([&](sub_document otherwise) {
            otherwise.append(kvp("$cond", [&](sub_array rest) {
                rest.append([&](sub_document test) {
                    if (nullable.size() == 1) return write_null_test(test, nullable.front(), true);
                    test.append(kvp("$or", [&](sub_array any) {
                        for (const auto it : nullable) {
                            any.append([&](sub_document one) { write_null_test(one, it, true); });
                        }
                    }));
                });
                rest.append(bsoncxx::types::b_null{});
                rest.append(!in);
            }));
        });
    }));
}

void stage::build_logical(sub_document doc, const query::expr& e) { append_func_args(doc, e); }

void stage::build_comparison(sub_document doc, const query::expr& e) {
    QL_CHECK(e.arg_count() == 2,
             "comparison operator " + func_name(e) + " with " + std::to_string(e.arg_count()) + " arguments");
    if (_projection_expr) {
        // IS [NOT] NULL reaches here as = or <> with a NULL constant (a plain = NULL is
        // refused when the statement is read).
        const type kind = e.get_type();
        const auto null_constant =
            std::find_if(e.args_begin(), e.args_end(), [](const auto& a) { return a->is_null(); });
        if (!e.null_safe() && (kind == type::FUNC_EQ || kind == type::FUNC_NE) && null_constant != e.args_end()) {
            const auto tested = null_constant == e.args_begin() ? e.args_begin() + 1 : e.args_begin();
            return write_null_test(doc, tested, kind == type::FUNC_EQ);
        }
        append_func_args(doc, e);
        return;
    }
    QL_CHECK(e.is_simple(_projected), "comparison query operator must be simple: " + e.repr());
    const auto rh = implicit_type_conversion(e, _projected);
    const auto field = e.arg_field_or_projected(_projected);
    const std::string key = checked_lh(**field);
    // The constant written first: state the comparison with the field on the left.
    const type kind = field == e.args_begin() ? e.get_type() : mirrored(e.get_type());
    if (kind == type::FUNC_EQ) {
        append_kvp(doc, key, *rh);
        return;
    }
    if (kind == type::FUNC_NE && !e.null_safe() && !rh->is_null()) {
        // "$ne" alone matches a null or missing field, where SQL's answer is NULL: no row.
        doc.append(kvp(key, [&](sub_document inner) {
            inner.append(kvp("$nin", [&](sub_array values) {
                if (const auto value = rh->bson()) {
                    values.append(*value);
                } else {
                    values.append(rh->value(0));
                }
                values.append(bsoncxx::types::b_null{});
            }));
        }));
        return;
    }
    doc.append(kvp(key, [&](sub_document inner) { append_kvp(inner, comparison_operator(kind), *rh); }));
}

void stage::build_not(sub_document doc, const query::expr& e) {
    const auto argument = e.arg(0);
    QL_CHECK(argument->get_type() != type::FUNC_LIKE, "NOT LIKE should have NOT_LIKE type");
    if (argument->get_type() == type::SUBSELECT) {
        build_subselect(doc, *argument, "$nin");
        return;
    }
    if (!_projection_expr && !argument->is_field() && !_projected.exists(*argument)) {
        // A query operator negated stays one.
        doc.append(
            kvp("$nor", [&](sub_array arr) { arr.append([&](sub_document inner) { build_expr(inner, *argument); }); }));
        return;
    }
    append_falsity(doc, e.args_begin());
}

void stage::append_falsity(sub_document doc, query::expr::const_iterator value) {
    check_truth_operand(**value);
    // As in MySQL: NOT of a value is true for 0 and false only (not for 2, nor NULL).
    doc.append(kvp("$in", [&](sub_array arr) {
        append_arg(arr, value);
        arr.append([](sub_array values) { values.append(0, false); });
    }));
}

void stage::write_null_test(sub_document doc, query::expr::const_iterator it, bool is_null) {
    write_null_test(doc, **it, is_null);
}

void stage::write_null_test(sub_document doc, const query::expr& value, bool is_null) {
    doc.append(kvp(is_null ? "$lte" : "$gt", [&](sub_array arr) {
        append_operand(arr, value);
        arr.append(bsoncxx::types::b_null{});
    }));
}

void stage::build_in(sub_document doc, const query::expr& e) {
    if (_projection_expr) {
        append_func_args(doc, e);
        return;
    }
    const std::string key = checked_lh(*e.arg(0));
    // A boolean column holds 1 or 0 for SQL: 1 and 0 in the list are its true and false, any
    // other number equals neither.
    const bool booleans = e.arg(0)->get_result_type() == bsoncxx::type::k_bool;
    // A NULL in the list equals nothing, not the documents whose field is null; NOT IN with
    // a NULL is written in aggregation form. NOT IN of a null or missing field is NULL, so
    // "$nin" lists null too.
    doc.append(kvp(key, [&](sub_document inner) {
        inner.append(kvp(func_name(e), [&](sub_array arr) {
            for (auto it = e.args_begin() + 1; it != e.args_end(); ++it) {
                if ((*it)->is_null()) continue;
                const auto value = (*it)->bson();
                if (booleans && value &&
                    (value->type() == bsoncxx::type::k_int64 || value->type() == bsoncxx::type::k_int32)) {
                    const std::int64_t number = integer_value(*value);
                    if (number == 0 || number == 1) arr.append(number == 1);
                    continue;
                }
                append_arg(arr, it);
            }
            if (e.get_type() == type::FUNC_NIN) arr.append(bsoncxx::types::b_null{});
        }));
    }));
}

void stage::build_between(sub_document doc, const query::expr& e, bool negate) {
    QL_CHECK(e.arg_count() == 3, "BETWEEN with " + std::to_string(e.arg_count()) + " arguments");
    if (!negate && e.arg(1)->get_type() == type::CAST_DATE && e.arg(2)->get_type() == type::CAST_DATE && is_match() &&
        build_in_between(doc, e)) {
        return;
    }
    const auto tested = e.arg(0);
    const auto lower =
        std::make_shared<query::expr>(e, negate ? type::FUNC_LT : type::FUNC_GE, query::expr::exprs{tested, e.arg(1)});
    const auto upper =
        std::make_shared<query::expr>(e, negate ? type::FUNC_GT : type::FUNC_LE, query::expr::exprs{tested, e.arg(2)});
    if (!negate && !_projection_expr && tested->is_field() && e.arg(1)->is_constant() && e.arg(2)->is_constant()) {
        // A column between two constants: the two comparisons written as the conjunction
        // writes them, merged into one operator document on the column.
        check_condition(*lower);
        check_condition(*upper);
        const std::string key = checked_lh(*tested);
        const auto low = implicit_type_conversion(*lower, _projected);
        const auto high = implicit_type_conversion(*upper, _projected);
        doc.append(kvp(key, [&](sub_document bounds) {
            append_kvp(bounds, comparison_operator(type::FUNC_GE), *low);
            append_kvp(bounds, comparison_operator(type::FUNC_LE), *high);
        }));
        return;
    }
    if (!negate) return append_and(doc, query::expr::exprs{lower, upper});
    const query::expr either(e, type::COND_OR, query::expr::exprs{lower, upper});
    append_func_args(doc, either);
}

bool stage::build_in_between(sub_document doc, const query::expr& e) {
    // "$inBetween" is a query operator keyed by a field: inside "$expr" it would not read.
    if (_projection_expr) return false;
    const auto low = e.arg(1)->bson();
    const auto high = e.arg(2)->bson();
    if (!low || !high || low->type() != bsoncxx::type::k_date || high->type() != bsoncxx::type::k_date) return false;
    const std::string key = checked_lh(*e.arg(0));
    if (key.empty()) return false;
    doc.append(kvp(key, [&](sub_document inner) {
        inner.append(kvp("$inBetween", [&](sub_array arr) { arr.append(*low, *high); }));
    }));
    return true;
}

}  // namespace tarnelsql::stage
