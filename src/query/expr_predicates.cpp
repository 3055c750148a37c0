// Predicates the pipeline generator asks of a condition: can it be written as query
// operators of a match stage, and where are its field and its constant.
#include <easylogging++.h>

#include <algorithm>

#include "check.h"
#include "exception.h"
#include "projected.h"
#include "query/expr.h"
#include "query/expr_kinds.h"

namespace tarnelsql::query {

namespace {

// A constant is its own value even where an earlier stage wrote an equal one into a field.
bool field_or_available(const expr& e, const projected& projected) {
    return e.is_field() || (!e.is_constant() && projected.exists(e));
}

// A boolean against a number other than 0 and 1: MySQL compares 1 or 0 with it, which a
// query operator on the boolean cannot say.
bool boolean_against_number(const expr& a, const expr& b) {
    if (a.is_constant() || a.get_result_type() != bsoncxx::type::k_bool || !b.bson()) return false;
    const auto value = *b.bson();
    switch (value.type()) {
        case bsoncxx::type::k_int32: return value.get_int32().value != 0 && value.get_int32().value != 1;
        case bsoncxx::type::k_int64: return value.get_int64().value != 0 && value.get_int64().value != 1;
        case bsoncxx::type::k_double: return true;
        default: return false;
    }
}

// A text against a number or a condition: MySQL compares the number it reads in the text,
// which only the aggregation form writes.
bool text_against_number(const expr& a, const expr& b) {
    if (!a.text_valued() || !b.bson()) return false;
    return is_number_type(b.bson()->type()) || b.bson()->type() == bsoncxx::type::k_bool;
}

bool text_against_numbers(const expr& e) {
    const auto first = e.args_begin();
    return std::any_of(std::next(first), e.args_end(),
                       [&](const expr::const_pointer& a) { return text_against_number(**first, *a); });
}

// A pattern matches a number, a condition or a date through MySQL's text of it, which only
// the aggregation form writes; the query form matches the stored value.
bool matched_as_stored(const expr& e) {
    const bsoncxx::type t = e.get_result_type();
    return !is_number_type(t) && t != bsoncxx::type::k_bool && t != bsoncxx::type::k_date;
}

}  // namespace

expr::const_iterator expr::arg_field() const {
    return std::find_if(args_begin(), args_end(), [](const const_pointer& a) { return a->is_field(); });
}

expr::const_iterator expr::arg_const() const {
    return std::find_if(args_begin(), args_end(), [](const const_pointer& a) { return a->is_constant(); });
}

expr::const_iterator expr::arg_field_or_projected(const projected& projected) const {
    return std::find_if(args_begin(), args_end(),
                        [&](const const_pointer& a) { return field_or_available(*a, projected); });
}

bool expr::is_simple() const { return _args.size() == 2 && arg_field() != args_end() && arg_const() != args_end(); }

bool expr::is_simple(const projected& projected) const {
    return _args.size() == 2 && arg_field_or_projected(projected) != args_end() && arg_const() != args_end();
}

bool expr::is_simple_with_agg() const {
    if (_args.size() != 2) return false;
    bool field_or_agg =
        std::any_of(args_begin(), args_end(), [](const const_pointer& a) { return a->is_field() || a->is_type_agg(); });
    return field_or_agg && arg_const() != args_end();
}

bool expr::is_simple_join() const {
    return _args.size() == 2 && _args[0]->is_field() && _args[1]->is_field() &&
           _args[0]->get_collection() != _args[1]->get_collection();
}

bool expr::is_query_comparison(const projected& projected) const {
    switch (traits(_type).group) {
        case kind_group::comparison:
            QL_CHECK(_args.size() == 2, "comparison with " + std::to_string(_args.size()) + " arguments");
            if (boolean_against_number(*_args[0], *_args[1]) || boolean_against_number(*_args[1], *_args[0]) ||
                text_against_number(*_args[0], *_args[1]) || text_against_number(*_args[1], *_args[0]))
                return false;
            return arg_field_or_projected(projected) != args_end() && arg_const() != args_end();
        case kind_group::range:
            QL_CHECK(_args.size() == 3, "BETWEEN with " + std::to_string(_args.size()) + " arguments");
            return field_or_available(*_args[0], projected) && _args[1]->is_constant() && _args[2]->is_constant() &&
                   !text_against_numbers(*this);
        case kind_group::list:
            QL_CHECK(_args.size() >= 2, "IN with " + std::to_string(_args.size()) + " arguments");
            // NOT IN with a NULL in the list is never true: no query operator says so.
            if (_type == type::FUNC_NIN &&
                std::any_of(std::next(args_begin()), args_end(), [](const const_pointer& a) { return a->is_null(); }))
                return false;
            return field_or_available(*_args[0], projected) && !text_against_numbers(*this) &&
                   std::all_of(std::next(args_begin()), args_end(),
                               [](const const_pointer& a) { return a->is_constant(); });
        default: return false;
    }
}

bool expr::is_query_evaluation() const {
    return traits(_type).group == kind_group::pattern && is_simple() && matched_as_stored(**arg_field());
}

bool expr::is_query_subselect(const projected& projected) const {
    return _type == type::SUBSELECT && _args.size() == 1 && field_or_available(*_args[0], projected);
}

bool expr::holds_subselect() const {
    if (_type == type::SUBSELECT) return true;
    const kind_group group = traits(_type).group;
    if (group != kind_group::connective && group != kind_group::negation) return false;
    return std::any_of(args_begin(), args_end(), [](const const_pointer& a) { return a->holds_subselect(); });
}

bool expr::is_query_operator(const projected& projected) const {
    // A condition an earlier stage computed is a stored value, read in aggregation form.
    if (projected.exists(*this)) return false;
    const kind_group group = traits(_type).group;
    if (group == kind_group::connective || group == kind_group::negation) {
        // A negated IN subquery is false only where the subquery holds no NULL: no query
        // operator says so.
        if (group == kind_group::negation && holds_subselect()) return false;
        return std::all_of(args_begin(), args_end(),
                           [&](const const_pointer& a) { return a->is_query_operator(projected); });
    }
    return is_query_comparison(projected) || is_query_evaluation() || is_query_subselect(projected);
}

void expr::ensure_like_string() const {
    for (const auto& arg : _args) {
        type t = arg->get_type();
        if (t == type::INT || t == type::BOOL || t == type::DOUBLE)
            throw not_supported("LIKE must operate on a varchar, use = instead.");
    }
}

}  // namespace tarnelsql::query
