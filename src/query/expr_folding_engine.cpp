#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "item_func.h"
#include "item_timefunc.h"
#include "sql_class.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "exception.h"
#include "query/expr.h"
#include "query/expr_kinds.h"

// Arithmetic of exact literals (0.06 + 0.01, 1.1 * 3, 7 DIV 2, ROUND(-0.25, 1)) is computed by the engine as
// MySQL computes it, in decimals, and stands as the literal of its result: the pipeline would
// compute it in doubles, where 0.06 + 0.01 is 0.06999999999999999 and a discount of 0.07 is
// not at most 0.06 + 0.01. A double literal among the operands (1e0) makes the arithmetic a
// double one in MySQL too, which the pipeline computes alike.

namespace tarnelsql::query {

namespace {

// The most significant digits a decimal may have to be read back from the nearest double.
constexpr std::size_t double_digits = 15;

bool is_exact_operation(Item* item) {
    return dynamic_cast<Item_num_op*>(item) || dynamic_cast<Item_func_int_div*>(item) ||
           dynamic_cast<Item_func_round*>(item) || dynamic_cast<Item_func_signed*>(item);
}

// A number written in the statement, or its negation: nothing the engine reads elsewhere
// (a variable, a column) and no text, which MySQL reads as a double.
bool is_number_literal(const expr& e) {
    switch (e.get_type()) {
        case expr::type::INT:
        case expr::type::DOUBLE: return true;
        case expr::type::FUNC_NEG: return e.arg_count() == 1 && is_number_literal(*e.arg(0));
        default: return false;
    }
}

// The significant digits of a decimal text: without sign, point, leading and trailing zeros.
std::size_t significant_digits(const std::string& text) {
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    return digits.find_last_not_of('0') - first + 1;
}

// Whether the engine computes the node's value as MySQL would for every row: no column,
// aggregate, subquery or window; no variable or session value, which the session answers
// itself; no date, which depends on the clock and the time zone.
bool decided_once(const expr& e) {
    const kind_traits& k = traits(e.get_type());
    switch (k.group) {
        case kind_group::column:
        case kind_group::aggregate:
        case kind_group::date:
        case kind_group::variable:
        case kind_group::session:
        case kind_group::subquery:
        case kind_group::window:
        case kind_group::other: return false;
        default: break;
    }
    if (k.date_value) return false;
    return std::all_of(e.args_begin(), e.args_end(), [](const expr::const_pointer& a) { return decided_once(*a); });
}

// Fixes `item` for evaluation; false, with the engine's error cleared, where it cannot be.
// `fixed` is the item the engine evaluates (fixing may replace it).
bool fixed_for_evaluation(Item* item, Item*& fixed) {
    THD* thd = current_thd;
    fixed = item;
    if (thd && !item->fix_fields_if_needed(thd, &fixed) && !thd->is_error()) return true;
    if (thd) thd->clear_error();
    return false;
}

// The engine's value of a condition that no row, variable or clock decides: its truth, and
// whether it is NULL. Nothing when the engine cannot decide it alone.
struct engine_truth {
    bool truth;
    bool unknown;
};

optional<engine_truth> decide(Item* item, const expr& e) {
    // A name is a column or an alias, never a constant of its own.
    if (item->type() == Item::FIELD_ITEM || item->type() == Item::REF_ITEM || !decided_once(e)) return {};
    // A variable stands as the session's value in the node, which the engine does not hold:
    // only what MariaDB would accept in a virtual column is decided here.
    Item::vcol_func_processor_result found;
    item->walk(&Item::check_vcol_func_processor, false, &found);
    if (found.errors != 0) {
        // Decided by the variable's value the node holds, when it holds one.
        const optional<bool> held = e.value_truth();
        if (!held) return {};
        return engine_truth{*held, e.bson() && e.bson()->type() == bsoncxx::type::k_null};
    }
    Item* self = nullptr;
    if (!fixed_for_evaluation(item, self) || !self->const_item()) return {};
    const bool truth = self->val_bool();
    THD* thd = current_thd;
    if (thd->is_error()) {
        thd->clear_error();
        return {};
    }
    return engine_truth{truth, self->null_value};
}

}  // namespace

optional<bool> expr::constant_truth(Item* item) const {
    const auto decided = decide(item, *this);
    if (!decided) return {};
    return decided->truth && !decided->unknown;
}

void expr::fold_constant_comparison(Item* item) {
    const kind_traits& k = traits(_type);
    if (k.reads != operand_reading::compared || k.group == kind_group::aggregate || _args.empty()) return;
    const auto decided = decide(item, *this);
    // NULL stays a comparison: it is NULL where its value is read, no truth value.
    if (!decided || decided->unknown) return;
    _type = type::BOOL;
    _args.clear();
    _collection = {};
    _value.clear();
    set_bson(decided->truth);
}

optional<bool> expr::value_truth() const {
    // A variable's value, or a comparison with a variable that holds NULL; a text is read
    // as the number it begins with, which is left to the condition's own check.
    if (!_bson || !_args.empty()) return {};
    switch (_bson->type()) {
        case bsoncxx::type::k_null: return false;
        case bsoncxx::type::k_bool: return _bson->get_bool().value;
        case bsoncxx::type::k_int32: return _bson->get_int32().value != 0;
        case bsoncxx::type::k_int64: return _bson->get_int64().value != 0;
        case bsoncxx::type::k_double: return _bson->get_double().value != 0;
        default: return {};
    }
}

void expr::fold_exact_arithmetic(Item* item) {
    if (item->type() != Item::FUNC_ITEM || !is_exact_operation(item) || _args.empty()) return;
    if (!std::all_of(args_begin(), args_end(), [](const const_pointer& a) { return is_number_literal(*a); })) return;
    Item* self = nullptr;
    if (!fixed_for_evaluation(item, self)) return;
    THD* thd = current_thd;
    const Item_result result = item->result_type();
    if (result != DECIMAL_RESULT && result != INT_RESULT) return;
    String buffer;
    const String* text = item->val_str(&buffer);
    if (thd->is_error()) {
        // An integer result beyond 64 bits: MySQL's statement fails the same way.
        const std::string message = thd->get_stmt_da()->message();
        thd->clear_error();
        throw not_supported("Integer arithmetic beyond 64 bits (" + message + ")");
    }
    _args.clear();
    _collection = {};
    if (!text || item->null_value) {
        // A division or a remainder by zero.
        _type = type::NNULL;
        _value.clear();
        _bson = bsoncxx::types::value(bsoncxx::types::b_null{});
        return;
    }
    const std::string written(text->ptr(), text->length());
    if (result == INT_RESULT && !item->unsigned_flag) {
        _type = type::INT;
        _value = written;
        set_bson(static_cast<long>(item->val_int()));
        return;
    }
    if (significant_digits(written) > double_digits) {
        throw not_supported("Arithmetic of exact numbers whose result " + written + " has more than " +
                            std::to_string(double_digits) + " significant digits");
    }
    _type = type::DOUBLE;
    _value = written;
    set_bson(std::strtod(written.c_str(), nullptr));
    _decimal_scale = item->decimals;
}

void expr::fold_date_text_arithmetic(Item* item) {
    // DATE_ADD, DATE_SUB, ADDDATE, SUBDATE, TIMESTAMPADD and + INTERVAL are one engine item.
    if (item->type() != Item::FUNC_ITEM || !dynamic_cast<Item_date_add_interval*>(item) || _args.empty()) return;
    if (!std::all_of(args_begin(), args_end(), [](const const_pointer& a) { return decided_once(*a); })) return;
    Item* self = nullptr;
    if (!fixed_for_evaluation(item, self)) return;
    THD* thd = current_thd;
    // A DATE or DATETIME operand gives a date, which the pipeline computes alike; a text or a
    // number gives a text whose form follows the value ('2021-02-28', '2021-03-04 01:00:00').
    if (self->result_type() != STRING_RESULT) return;
    String buffer;
    const String* text = self->val_str(&buffer);
    if (thd->is_error()) {
        thd->clear_error();
        return;
    }
    _args.clear();
    _collection = {};
    _fraction_digits.reset();
    if (!text || self->null_value) {
        // No date in the value.
        _type = type::NNULL;
        _value.clear();
        _bson = bsoncxx::types::value(bsoncxx::types::b_null{});
        return;
    }
    _type = type::STRING;
    set_bson(std::string(text->ptr(), text->length()));
}

}  // namespace tarnelsql::query
