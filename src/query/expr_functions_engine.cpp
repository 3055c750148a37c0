#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "item_cmpfunc.h"
#include "item_func.h"
#include "item_timefunc.h"
#include "set_var.h"
#include "sql_class.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "check.h"
#include "exception.h"
#include "log.h"
#include "mysql/engine_text.h"
#include "query/expr.h"
#include "query/expr_kinds.h"
#include "query/nesting.h"
#include "query/private_member.h"
#include "session.h"

// Function items: the kind from the engine's classification, the arguments, then the
// rewrites into the forms the pipeline generator handles.

namespace {

// The parser's ESCAPE item is private to the LIKE item.

struct like_escape_item {
    using type = Item* Item_func_like::*;
    friend type get(like_escape_item);
};
struct like_escape_used {
    using type = bool Item_func_like::*;
    friend type get(like_escape_used);
};

template struct private_member<like_escape_item, &Item_func_like::escape_item>;
template struct private_member<like_escape_used, &Item_func_like::escape_used_in_parsing>;

// A system variable item's variable and scope are private to it too.
struct system_var {
    using type = sys_var* Item_func_get_system_var::*;
    friend type get(system_var);
};
struct system_var_scope {
    using type = enum_var_type Item_func_get_system_var::*;
    friend type get(system_var_scope);
};

template struct private_member<system_var, &Item_func_get_system_var::var>;
template struct private_member<system_var_scope, &Item_func_get_system_var::var_type>;

using tarnelsql::mysql::text;

}  // namespace

namespace tarnelsql::query {

namespace {

expr::type extract_kind(interval_type interval) {
    switch (interval) {
        case INTERVAL_YEAR: return expr::type::DT_YEAR;
        case INTERVAL_QUARTER: return expr::type::DT_QUARTER;
        case INTERVAL_MONTH: return expr::type::DT_MONTH;
        case INTERVAL_WEEK: return expr::type::DT_WEEK;
        case INTERVAL_DAY: return expr::type::DT_DAYOFMONTH;
        case INTERVAL_HOUR: return expr::type::DT_HOUR;
        case INTERVAL_MINUTE: return expr::type::DT_MINUTE;
        case INTERVAL_SECOND: return expr::type::DT_SECOND;
        case INTERVAL_YEAR_MONTH: return expr::type::DT_YEAR_MONTH;
        case INTERVAL_DAY_HOUR: return expr::type::DT_DAY_HOUR;
        case INTERVAL_DAY_MINUTE: return expr::type::DT_DAY_MINUTE;
        case INTERVAL_DAY_SECOND: return expr::type::DT_DAY_SECOND;
        case INTERVAL_HOUR_MINUTE: return expr::type::DT_HOUR_MINUTE;
        case INTERVAL_HOUR_SECOND: return expr::type::DT_HOUR_SECOND;
        case INTERVAL_MINUTE_SECOND: return expr::type::DT_MINUTE_SECOND;
        case INTERVAL_MICROSECOND:
        case INTERVAL_DAY_MICROSECOND:
        case INTERVAL_HOUR_MICROSECOND:
        case INTERVAL_MINUTE_MICROSECOND:
        case INTERVAL_SECOND_MICROSECOND: throw operator_not_implemented("MICROSECOND", "");
        default: throw operator_not_implemented("EXTRACT with specified interval", "");
    }
}

expr::type timestamp_diff_kind(interval_type interval) {
    switch (interval) {
        case INTERVAL_YEAR: return expr::type::DT_TIMESTAMP_DIFF_YEAR;
        case INTERVAL_QUARTER: return expr::type::DT_TIMESTAMP_DIFF_QUARTER;
        case INTERVAL_MONTH: return expr::type::DT_TIMESTAMP_DIFF_MONTH;
        case INTERVAL_WEEK: return expr::type::DT_TIMESTAMP_DIFF_WEEK;
        case INTERVAL_DAY: return expr::type::DT_TIMESTAMP_DIFF_DAY;
        case INTERVAL_HOUR: return expr::type::DT_TIMESTAMP_DIFF_HOUR;
        case INTERVAL_MINUTE: return expr::type::DT_TIMESTAMP_DIFF_MINUTE;
        case INTERVAL_SECOND: return expr::type::DT_TIMESTAMP_DIFF_SECOND;
        default: throw operator_not_implemented("TIMESTAMPDIFF with specified interval", "");
    }
}

expr::type date_add_kind(interval_type interval) {
    switch (interval) {
        case INTERVAL_YEAR: return expr::type::DT_ADD_YEAR;
        case INTERVAL_QUARTER: return expr::type::DT_ADD_QUARTER;
        case INTERVAL_MONTH: return expr::type::DT_ADD_MONTH;
        case INTERVAL_WEEK: return expr::type::DT_ADD_WEEK;
        case INTERVAL_DAY: return expr::type::DT_ADD_DAY;
        case INTERVAL_HOUR: return expr::type::DT_ADD_HOUR;
        case INTERVAL_MINUTE: return expr::type::DT_ADD_MINUTE;
        case INTERVAL_SECOND: return expr::type::DT_ADD_SECOND;
        case INTERVAL_YEAR_MONTH: return expr::type::DT_ADD_YEAR_MONTH;
        case INTERVAL_DAY_HOUR: throw operator_not_implemented("DAY_HOUR", "");
        case INTERVAL_DAY_MINUTE: throw operator_not_implemented("DAY_MINUTE", "");
        case INTERVAL_DAY_SECOND: throw operator_not_implemented("DAY_SECOND", "");
        case INTERVAL_HOUR_MINUTE: throw operator_not_implemented("HOUR_MINUTE", "");
        case INTERVAL_HOUR_SECOND: throw operator_not_implemented("HOUR_SECOND", "");
        case INTERVAL_MINUTE_SECOND: throw operator_not_implemented("MINUTE_SECOND", "");
        case INTERVAL_MICROSECOND:
        case INTERVAL_DAY_MICROSECOND:
        case INTERVAL_HOUR_MICROSECOND:
        case INTERVAL_MINUTE_MICROSECOND:
        case INTERVAL_SECOND_MICROSECOND: throw operator_not_implemented("MICROSECOND", "");
        default: throw operator_not_implemented("DATE_ADD with specified interval", "");
    }
}

// Functions this engine names differently from the operator words of their kinds.
expr::type renamed_kind(const std::string& name, expr::type by_name) {
    static const std::map<std::string, expr::type> renamed = {
        {"MOD", expr::type::OP_MOD},
        {"octet_length", expr::type::STR_LENGTH},
    };
    auto it = renamed.find(name);
    return it == renamed.end() ? by_name : it->second;
}

// A CASE or COALESCE is written out one level deeper per branch: its arguments hold that
// many levels of nesting besides their own.
nesting_guard written_depth(expr::type kind, unsigned argument_count) {
    const int count = static_cast<int>(argument_count);
    const std::string bound = std::to_string(max_nesting);
    switch (kind) {
        case expr::type::HYB_CASE:
            if (count / 2 > max_nesting) throw not_supported("CASE with more than " + bound + " WHEN branches");
            return nesting_guard(count / 2);
        case expr::type::HYB_COALESCE:
            if (count > max_nesting) throw not_supported("COALESCE with more than " + bound + " arguments");
            return nesting_guard(count > 0 ? count - 1 : 0);
        default: return nesting_guard(0);
    }
}

bool negated(Item_func* item) {
    auto* opt_neg = dynamic_cast<Item_func_opt_neg*>(item);
    return opt_neg && opt_neg->negated;
}

}  // namespace

void expr::construct_func(Item_func* item, const tree* tree, clause in_clause) {
    switch (item->functype()) {
        case Item_func::UNKNOWN_FUNC:
        // CASE has function types of its own; by name it is a CASE, DECODE is not.
        case Item_func::CASE_SEARCHED_FUNC:
        case Item_func::CASE_SIMPLE_FUNC: {
            std::string name = text(item->func_name_cstring());
            auto renamed = renamed_kind(name, type::FUNC_UNKNOWN);
            _type = renamed != type::FUNC_UNKNOWN ? renamed : get_unknown_func_type(name);
            break;
        }
        case Item_func::EQ_FUNC: _type = type::FUNC_EQ; break;
        // <=> is an equality that is true for two NULLs and never NULL itself.
        case Item_func::EQUAL_FUNC:
            _type = type::FUNC_EQ;
            _detail = null_safe_detail;
            break;
        case Item_func::NE_FUNC: _type = type::FUNC_NE; break;
        case Item_func::LT_FUNC: _type = type::FUNC_LT; break;
        case Item_func::LE_FUNC: _type = type::FUNC_LE; break;
        case Item_func::GE_FUNC: _type = type::FUNC_GE; break;
        case Item_func::GT_FUNC: _type = type::FUNC_GT; break;
        case Item_func::LIKE_FUNC:
            check_like_escape(item);
            _type = static_cast<Item_func_like*>(item)->get_negated() ? type::FUNC_NOT_LIKE : type::FUNC_LIKE;
            break;
        case Item_func::ISNULL_FUNC: _type = type::FUNC_ISNULL; break;
        case Item_func::ISNOTNULL_FUNC: _type = type::FUNC_ISNOTNULL; break;
        case Item_func::BETWEEN: _type = negated(item) ? type::FUNC_NOT_BETWEEN : type::FUNC_BETWEEN; break;
        case Item_func::IN_FUNC: _type = negated(item) ? type::FUNC_NIN : type::FUNC_IN; break;
        case Item_func::NOT_FUNC: _type = type::FUNC_NOT; break;
        // Spelled out as OR and AND once its operands are read.
        case Item_func::XOR_FUNC: _type = type::COND_OR; break;
        case Item_func::NOW_FUNC: _type = type::DT_NOW; break;
        case Item_func::NOW_UTC_FUNC: _type = type::DT_UTC_TIMESTAMP; break;
        case Item_func::GUSERVAR_FUNC: {
            std::string name = text(static_cast<Item_func_get_user_var*>(item)->get_name());
            _detail = "@" + name;
            // A variable never set is NULL.
            construct_var(item, _session.get_user_var(name).value_or(bsoncxx::types::value(bsoncxx::types::b_null{})));
            break;
        }
        case Item_func::GSYSVAR_FUNC: {
            _detail = "@@" + text(item->func_name_cstring()) + "/" + _name;
            auto* variable = static_cast<Item_func_get_system_var*>(item);
            const bool global = variable->*get(system_var_scope()) == OPT_GLOBAL;
            construct_var(item, _session.get_system_var(text((variable->*get(system_var()))->name), global));
            break;
        }
        case Item_func::COLLATE_FUNC: _type = type::FUNC_COLLATE; break;
        case Item_func::EXTRACT_FUNC: _type = extract_kind(static_cast<Item_extract*>(item)->int_type); break;
        case Item_func::CHAR_TYPECAST_FUNC: _type = type::CAST_CHAR; break;
        case Item_func::NEG_FUNC: _type = type::FUNC_NEG; break;
        default: _type = type::FUNC_UNKNOWN; break;
    }
    if (_type == type::FUNC_UNKNOWN) _detail = text(item->func_name_cstring());
    const nesting_guard branches = written_depth(_type, item->argument_count());
    gather_arguments(tree, in_clause, item->arguments(), item->argument_count());
    check_null_comparison(item);
    process_func(item);
    read_number_texts();
    if (item->functype() == Item_func::XOR_FUNC) spell_out_xor();
    fold_constant_comparison(item);
    convert_compared_texts();
}

void expr::check_null_comparison(Item_func* item) {
    switch (item->functype()) {
        case Item_func::EQ_FUNC:
        case Item_func::NE_FUNC:
        case Item_func::LT_FUNC:
        case Item_func::LE_FUNC:
        case Item_func::GE_FUNC:
        case Item_func::GT_FUNC:
        case Item_func::BETWEEN: break;
        default: return;
    }
    if (std::none_of(_args.begin(), _args.end(), [](const const_pointer& a) { return a->is_null(); })) return;
    // A NULL that is not written as NULL (a variable never set, a function of NULL) makes the
    // comparison NULL for every row. Not a date cast of a text that is no date, which a
    // comparison reads as the zero date; not BETWEEN: x NOT BETWEEN NULL AND 5 is true where
    // x is above 5.
    const bool written = std::any_of(item->arguments(), item->arguments() + item->argument_count(), [](Item* a) {
        return a->type() == Item::NULL_ITEM || dynamic_cast<Item_date_typecast*>(a) ||
               dynamic_cast<Item_datetime_typecast*>(a) || dynamic_cast<Item_time_typecast*>(a);
    });
    if (!written && item->functype() != Item_func::BETWEEN) {
        become_null();
        return;
    }
    // MySQL answers NULL for every row, where a query for null would match the rows holding null.
    throw not_supported("Comparison with NULL other than IS [NOT] NULL or <=>");
}

namespace {

// The kinds that are TRUE exactly where the other is FALSE, and NULL where it is NULL.
const std::pair<expr::type, expr::type> opposite_kinds[] = {
    {expr::type::FUNC_EQ, expr::type::FUNC_NE},         {expr::type::FUNC_LT, expr::type::FUNC_GE},
    {expr::type::FUNC_LE, expr::type::FUNC_GT},         {expr::type::FUNC_IN, expr::type::FUNC_NIN},
    {expr::type::FUNC_LIKE, expr::type::FUNC_NOT_LIKE}, {expr::type::FUNC_BETWEEN, expr::type::FUNC_NOT_BETWEEN},
    {expr::type::COND_AND, expr::type::COND_OR},
};

// NOT `e`, written as the opposite condition where there is one: NOT over a query operator
// would match the rows where `e` is NULL.
expr::const_pointer negation(const expr::const_pointer& e) {
    if (e->get_type() == expr::type::FUNC_NOT) return e->arg(0);
    if (!e->null_safe()) {
        for (const auto& [one, other] : opposite_kinds) {
            if (e->get_type() != one && e->get_type() != other) continue;
            const expr::type opposite = e->get_type() == one ? other : one;
            expr::exprs args = e->args();
            // NOT (a AND b) is NOT a OR NOT b.
            if (opposite == expr::type::COND_AND || opposite == expr::type::COND_OR) {
                for (auto& member : args) member = negation(member);
            }
            return std::make_shared<expr>(*e, opposite, args);
        }
    }
    return std::make_shared<expr>(*e, expr::type::FUNC_NOT, expr::exprs{e});
}

}  // namespace

void expr::spell_out_xor() {
    QL_CHECK(_args.size() == 2, "XOR with " + std::to_string(_args.size()) + " operands");
    // MySQL reads each operand as an integer: a condition as 1 or 0, any other value as true
    // where it is not 0. A fraction or a text is rounded first, which is not built.
    const auto as_condition = [&](const const_pointer& e) -> const_pointer {
        if (e->get_result_type() == bsoncxx::type::k_bool && !e->is_field() && !e->is_constant()) return e;
        if (!is_integral(*e)) throw not_supported("XOR of a value that is neither a condition nor a whole number");
        const auto zero = std::make_shared<expr>(_session, collection{}, 0);
        return std::make_shared<expr>(*this, type::FUNC_NE, exprs{e, zero});
    };
    // a XOR b is (a AND NOT b) OR (NOT a AND b): TRUE where exactly one holds, and NULL where
    // either is NULL, by the three-valued AND, OR and NOT.
    const const_pointer a = as_condition(_args[0]);
    const const_pointer b = as_condition(_args[1]);
    const auto both = [&](const const_pointer& x, const const_pointer& y) {
        return std::make_shared<expr>(*this, type::COND_AND, exprs{x, y});
    };
    _args = {both(a, negation(b)), both(negation(a), b)};
}

void expr::check_like_escape(Item_func* item) const {
    auto* like = static_cast<Item_func_like*>(item);
    if (!(like->*get(like_escape_used()))) return;
    Item* escape = like->*get(like_escape_item());
    if (escape && escape->type() == Item::CONST_ITEM && dynamic_cast<Item_string*>(escape)) {
        String buffer;
        String* s = escape->val_str(&buffer);
        if (s && s->length() == 1 && s->ptr()[0] == '\\') return;
    }
    throw not_supported("LIKE with ESCAPE");
}

void expr::process_func(Item_func* item) {
    switch (_type) {
        case type::FUNC_LIKE:
        case type::FUNC_NOT_LIKE: ensure_like_string(); break;
        case type::FUNC_ISNULL:
            QL_CHECK(_args.size() == 1, "IS NULL with " + std::to_string(_args.size()) + " arguments");
            _type = type::FUNC_EQ;
            _args.push_back(std::make_shared<expr>(_session, _collection, null()));
            break;
        case type::FUNC_ISNOTNULL:
            QL_CHECK(_args.size() == 1, "IS NOT NULL with " + std::to_string(_args.size()) + " arguments");
            _type = type::FUNC_NE;
            _args.push_back(std::make_shared<expr>(_session, _collection, null()));
            break;
        case type::DT_ADD_SECOND:
            if (auto* add = dynamic_cast<Item_date_add_interval*>(item)) process_dt_add_second(add);
            break;
        case type::DT_TIMESTAMP_DIFF_SECOND:
            if (auto* diff = dynamic_cast<Item_func_timestamp_diff*>(item))
                _type = timestamp_diff_kind(diff->get_int_type());
            break;
        case type::STR_LEFT:
            _type = type::STR_SUBSTR;
            _args.insert(std::next(_args.begin(), _args.empty() ? 0 : 1),
                         std::make_shared<expr>(_session, _collection, 1));
            break;
        case type::HYB_IF:
            _else_expr_num = static_cast<int>(_args.size()) - 1;
            _when_count = 1;
            break;
        case type::HYB_CASE: {
            // The engine orders the arguments: operand, WHEN values, THEN values, ELSE.
            int count = static_cast<int>(_args.size());
            bool simple = item->functype() == Item_func::CASE_SIMPLE_FUNC;
            _first_expr_num = simple ? 0 : -1;
            _when_count = simple ? (count - 1) / 2 : count / 2;
            bool with_else = simple ? count % 2 == 0 : count % 2 == 1;
            _else_expr_num = with_else ? count - 1 : -1;
            break;
        }
        case type::STR_TRIM:
        case type::STR_LTRIM:
        case type::STR_RTRIM: drop_trim_remove(); break;
        case type::DT_WEEK: drop_week_mode(); break;
        case type::CAST_CHAR:
            if (auto* cast = dynamic_cast<Item_char_typecast*>(item); cast && cast->has_explicit_length())
                cut_to_length(cast->get_cast_length());
            break;
        case type::CAST_DECIMAL: round_to_scale(item->decimal_precision(), item->decimals); break;
        // The n of CAST(x AS DATETIME(n)) and NOW(n): the digits of a second each value keeps.
        case type::CAST_DATETIME:
        case type::DT_NOW:
        case type::DT_UTC_TIMESTAMP:
            _fraction_digits = item->decimals;
            // Casts and clocks to different digits are different expressions.
            if (item->decimals > 0) _detail = "(" + std::to_string(item->decimals) + ")";
            break;
        case type::DATABASE:
            // Without a current database MySQL answers NULL.
            if (!_session.database_selected()) {
                _type = type::NNULL;
                _bson = bsoncxx::types::value(bsoncxx::types::b_null{});
                break;
            }
            set_bson(_session.database_name());
            break;
        case type::USER:
        case type::CURRENT_USER: set_bson(_session.username()); break;
        case type::CONNECTION_ID: set_bson(static_cast<long>(_session.connection_id())); break;
        // IS [NOT] TRUE and IS [NOT] FALSE keep their kinds: MySQL tests the operand's truth
        // (2 IS TRUE), which an equality with a boolean would not.
        case type::ISTRUE:
        case type::ISNOTTRUE:
        case type::ISFALSE:
        case type::ISNOTFALSE:
            QL_CHECK(_args.size() == 1, "Expecting a single argument for IS [NOT] {TRUE|FALSE}");
            break;
        default: break;
    }
}

void expr::process_dt_add_second(Item_date_add_interval* item) {
    QL_CHECK(_args.size() == 2, "date interval with " + std::to_string(_args.size()) + " arguments");
    _type = date_add_kind(item->int_type);
    _args.push_back(std::make_shared<expr>(_session, _collection, item->date_sub_interval ? -1 : 1));
}

}  // namespace tarnelsql::query
