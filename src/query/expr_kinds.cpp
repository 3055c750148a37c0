// The kind table: operator word, result-type rule and display name of each of the 131 kinds,
// and everything that follows from the kind alone.
#include <easylogging++.h>

#include <array>
#include <ostream>

#include "check.h"
#include "query/expr.h"
#include "session.h"
#include "utils/text.h"
#include "utils/type_width.h"

namespace tarnelsql::query {

namespace {

using t = expr::type;
using bt = bsoncxx::type;

// How a kind's result type is found.
enum class rule {
    fixed,        // the type in the table
    none,         // no type (unknown functions and conditions)
    schema,       // a column: the catalogue's type
    widest,       // the widest type of all arguments
    widest_tail,  // the widest type of all arguments but the first (IF)
    window,       // by the window's function
    forbidden,    // a system variable: never built
};

struct kind_info {
    const char* func_name;  // null: the node's own name
    rule result;
    bt type;
    const char* display;
};

constexpr kind_info K(const char* name, bt type, const char* display) { return {name, rule::fixed, type, display}; }
constexpr kind_info R(const char* name, rule r, const char* display) { return {name, r, bt::k_undefined, display}; }

const std::array<kind_info, expr::NUM_TYPES> kinds = {{
    K("eq", bt::k_bool, "Item_func_eq"),
    K("ne", bt::k_bool, "Item_func_ne"),
    K("gte", bt::k_bool, "Item_func_ge"),
    K("gt", bt::k_bool, "Item_func_gt"),
    K("lte", bt::k_bool, "Item_func_le"),
    K("lt", bt::k_bool, "Item_func_lt"),
    K("LIKE", bt::k_bool, "Item_func_like"),
    K("NOT LIKE", bt::k_bool, "Item_func_like"),
    K("NOT", bt::k_bool, "Item_func_not"),
    K("ISNULL", bt::k_bool, "Item_func_isnull"),
    K("ISNOTNULL", bt::k_bool, "Item_func_isnotnull"),
    K("between", bt::k_bool, "Item_func_between"),
    K("between", bt::k_bool, "Item_func_between"),
    R("unimplemented", rule::none, "unimplemented"),
    K("and", bt::k_bool, "Item_cond_and"),
    K("or", bt::k_bool, "Item_cond_or"),
    R("unimplemented", rule::none, "unimplemented"),
    K("count", bt::k_int64, "Item_sum_count"),
    K("count distinct", bt::k_int64, "Item_sum_countdistinct"),
    K("sum", bt::k_double, "Item_sum_sum"),
    K("avg", bt::k_double, "Item_sum_avg"),
    R("min", rule::widest, "Item_sum_min"),
    R("max", rule::widest, "Item_sum_max"),
    K("stdDevPop", bt::k_double, "Item_sum_std"),
    K("stdDevSamp", bt::k_double, "Item_sum_std"),
    K("varPop", bt::k_double, "Item_variance"),
    K("varSamp", bt::k_double, "Item_variance"),
    K("listAgg", bt::k_utf8, "Item_sum_group_concat"),
    K("rowNumber", bt::k_int64, "Item_sum_min_row_number"),
    K("rank", bt::k_int64, "Item_sum_rank"),
    K("denseRank", bt::k_int64, "Item_sum_dense_rank"),
    K("percentRank", bt::k_int64, "Item_sum_percent_rank"),
    K("cumeDist", bt::k_double, "Item_sum_cume_dist"),
    K("nTile", bt::k_utf8, "Item_sum_ntile"),
    K("+", bt::k_double, "Item_func_plus"),
    K("-", bt::k_double, "Item_func_minus"),
    K("*", bt::k_double, "Item_func_mul"),
    K("/", bt::k_double, "Item_func_div"),
    K("%", bt::k_double, "Item_func_mod"),
    K("-", bt::k_double, "Item_func_neg"),
    K("round", bt::k_double, "Item_func_round"),
    K("truncate", bt::k_double, "Item_func_truncate"),
    R("window", rule::window, "Item_func_window"),
    K("cast_as_char", bt::k_utf8, "Item_char_typecast"),
    K("cast_as_date", bt::k_utf8, "Item_date_typecast"),
    K("cast_as_datetime", bt::k_utf8, "Item_datetime_typecast"),
    K("decimal_typecast", bt::k_double, "Item_decimal_typecast"),
    K("cast_as_signed", bt::k_double, "Item_func_signed"),
    K("cast_as_time", bt::k_utf8, "Item_time_typecast"),
    K("collate", bt::k_utf8, "Item_func_set_collation"),
    K("dayOfMonth", bt::k_double, "Item_func_dayofmonth"),
    K("month", bt::k_double, "Item_func_month"),
    K("quarter", bt::k_double, "Item_func_quarter"),
    K("year", bt::k_double, "Item_func_year"),
    K("dayOfYear", bt::k_double, "Item_func_dayofyear"),
    K("dayOfWeek", bt::k_double, "Item_func_dayofweek"),
    K("week", bt::k_double, "Item_func_week"),
    K("hour", bt::k_double, "Item_func_hour"),
    K("minute", bt::k_double, "Item_func_minute"),
    K("second", bt::k_double, "Item_func_second"),
    K("date_format", bt::k_utf8, "Item_func_date_format"),
    K("extract", bt::k_double, "Item_extract"),
    K("extract", bt::k_double, "Item_extract"),
    K("extract", bt::k_double, "Item_extract"),
    K("extract", bt::k_double, "Item_extract"),
    K("extract", bt::k_double, "Item_extract"),
    K("extract", bt::k_double, "Item_extract"),
    K("extract", bt::k_double, "Item_extract"),
    K("str_to_date", bt::k_utf8, "Item_func_str_to_date"),
    K("curdate", bt::k_utf8, "Item_func_curdate_local"),
    K("curtime", bt::k_utf8, "Item_func_curtime_local"),
    K("now", bt::k_utf8, "Item_func_now"),
    K("utc_date", bt::k_utf8, "Item_func_curdate_utc"),
    K("utc_time", bt::k_utf8, "Item_func_curtime_utc"),
    K("utc_timestamp", bt::k_utf8, "Item_func_now_utc"),
    K("date_add_interval", bt::k_date, "Item_date_add_interval"),
    K("date_add_interval", bt::k_date, "Item_date_add_interval"),
    K("date_add_interval", bt::k_date, "Item_date_add_interval"),
    K("date_add_interval", bt::k_date, "Item_date_add_interval"),
    K("date_add_interval", bt::k_date, "Item_date_add_interval"),
    K("date_add_interval", bt::k_date, "Item_date_add_interval"),
    K("date_add_interval", bt::k_date, "Item_date_add_interval"),
    K("date_add_interval", bt::k_date, "Item_date_add_interval"),
    K("date_add_interval", bt::k_date, "Item_date_add_interval"),
    K("to_days", bt::k_utf8, "Item_to_days"),
    K("timediff", bt::k_utf8, "Item_func_timediff"),
    K("timestampdiff", bt::k_double, "Item_func_timestamp_diff"),
    K("timestampdiff", bt::k_double, "Item_func_timestamp_diff"),
    K("timestampdiff", bt::k_double, "Item_func_timestamp_diff"),
    K("timestampdiff", bt::k_double, "Item_func_timestamp_diff"),
    K("timestampdiff", bt::k_double, "Item_func_timestamp_diff"),
    K("timestampdiff", bt::k_double, "Item_func_timestamp_diff"),
    K("timestampdiff", bt::k_double, "Item_func_timestamp_diff"),
    K("timestampdiff", bt::k_double, "Item_func_timestamp_diff"),
    K("concat", bt::k_utf8, "Item_func_concat"),
    K("ucase", bt::k_utf8, "Item_func_ucase"),
    K("lcase", bt::k_utf8, "Item_func_lcase"),
    K("substr", bt::k_utf8, "Item_func_substr"),
    K("locate", bt::k_double, "Item_func_locate"),
    K("left", bt::k_utf8, "Item_func_left"),
    K("right", bt::k_utf8, "Item_func_right"),
    K("length", bt::k_int64, "Item_func_length"),
    R("if", rule::widest_tail, "Item_func_if"),
    R("ifnull", rule::widest, "Item_func_ifnull"),
    K("rtrim", bt::k_utf8, "Item_func_rtrim"),
    K("ltrim", bt::k_utf8, "Item_func_ltrim"),
    K("trim", bt::k_utf8, "Item_func_trim"),
    K("*", bt::k_utf8, "Item_int"),
    R(nullptr, rule::schema, "Item_field"),
    R(nullptr, rule::schema, "Item_ref"),
    K(nullptr, bt::k_int64, "Item_int"),
    K(nullptr, bt::k_bool, "Item_int"),
    K(nullptr, bt::k_utf8, "Item_string"),
    K(nullptr, bt::k_double, "Item_decimal/Item_float"),
    K(nullptr, bt::k_null, "Item_null"),
    K(nullptr, bt::k_int64, "Item_func_get_user_var"),
    R(nullptr, rule::forbidden, "Item_func_get_system_var"),
    R("coalesce", rule::widest, "Item_func_coalesce"),
    R("case", rule::widest, "Item_func_case"),
    K(" IN ", bt::k_bool, "Item_func_in"),
    K(" IN ", bt::k_bool, "Item_func_in"),
    K("subselect", bt::k_bool, "Item_subselect"),
    K("database", bt::k_utf8, "Item_func_database"),
    K("user", bt::k_utf8, "Item_func_user"),
    K("current_user", bt::k_utf8, "Item_func_current_user"),
    K("connection_id", bt::k_int64, "Item_func_connection_id"),
    K("istrue", bt::k_bool, "Item_func_istrue"),
    K("isnottrue", bt::k_bool, "Item_func_isnottrue"),
    K("isfalse", bt::k_bool, "Item_func_isfalse"),
    K("isnotfalse", bt::k_bool, "Item_func_isnotfalse"),
    K("sqrt", bt::k_double, "Item_func_sqrt"),
}};

const kind_info* info(t kind) {
    auto index = static_cast<int>(kind);
    if (index < 0 || index >= expr::NUM_TYPES) return nullptr;
    return &kinds[index];
}

}  // namespace

std::string expr::func_name() const { return std::string(func_word()); }

std::string_view expr::func_word() const {
    const kind_info* k = info(_type);
    if (!k) return "unknown";
    if (k->func_name) return k->func_name;
    return _name;
}

expr::type expr::get_unknown_func_type(const std::string& name) {
    for (int i = 0; i < NUM_TYPES; ++i) {
        // The kinds without an operator word (columns, literals, variables) are no functions.
        if (kinds[i].func_name && utils::iequals(name, kinds[i].func_name)) return static_cast<type>(i);
    }
    LOG(INFO) << "Unknown function: " << utils::log_text(name, utils::log_name_limit);
    return type::FUNC_UNKNOWN;
}

bsoncxx::type expr::get_result_type() const { return _result_type.value_or(bsoncxx::type::k_undefined); }

void expr::as_string() const { _result_type = bsoncxx::type::k_utf8; }

bsoncxx::type expr::get_hyb_result_type(const_iterator begin, const_iterator end) const {
    optional<bsoncxx::type> pick;
    for (auto it = begin; it != end; ++it) {
        bsoncxx::type candidate = (*it)->get_result_type();
        if (!pick || utils::bytes_for_type(candidate) > utils::bytes_for_type(*pick)) pick = candidate;
    }
    if (!pick) return bsoncxx::type::k_undefined;
    return *pick == bsoncxx::type::k_int32 ? bsoncxx::type::k_int64 : *pick;
}

void expr::set_result_type() {
    if (_result_type) return;
    const kind_info* k = info(_type);
    if (!k) return;
    QL_CHECK(k->result != rule::forbidden, "Unknown result type for system variable");
    switch (k->result) {
        case rule::fixed: _result_type = k->type; break;
        case rule::none: break;
        case rule::schema: _result_type = _session.get_type_for(_collection.db, _collection.name, value(1)); break;
        case rule::widest: _result_type = get_hyb_result_type(args_begin(), args_end()); break;
        case rule::widest_tail:
            if (!_args.empty()) _result_type = get_hyb_result_type(std::next(args_begin()), args_end());
            break;
        case rule::window: {
            type f = _window_spec._window_function_type;
            switch (f) {
                case type::AGG_SUM:
                case type::AGG_AVG:
                case type::AGG_MIN:
                case type::AGG_MAX:
                case type::AGG_STD:
                case type::AGG_STD_SAMP:
                case type::AGG_VARIANCE:
                case type::AGG_VARIANCE_SAMP:
                case type::AGG_ROW_NUMBER:
                case type::AGG_PERCENT_RANK:
                case type::AGG_CUME_DIST: _result_type = bsoncxx::type::k_double; break;
                case type::AGG_COUNT:
                case type::AGG_COUNT_DISTINCT:
                case type::AGG_RANK:
                case type::AGG_DENSE_RANK: _result_type = bsoncxx::type::k_int64; break;
                case type::AGG_GROUP_CONCAT:
                case type::AGG_NTILE: _result_type = get_hyb_result_type(args_begin(), args_end()); break;
                default: break;
            }
            break;
        }
        case rule::forbidden: break;
    }
}

bool expr::is_type_window_agg() const { return _clauses.test(WINDOW) && is_type_agg(); }
bool expr::is_null() const { return _type == type::NNULL; }
bool expr::null_safe() const { return _type == type::FUNC_EQ && _detail == null_safe_detail; }
bool expr::is_cast_date_type() const {
    return _type == type::CAST_DATE || _type == type::CAST_DATETIME || _type == type::CAST_TIME;
}
bool expr::is_constant() const {
    if (_bson) return true;
    switch (_type) {
        case type::INT:
        case type::STRING:
        case type::DOUBLE:
        case type::NNULL:
        case type::FUNC_USERVAR:
        case type::FUNC_SYSVAR: return true;
        default: return false;
    }
}
bool expr::top_level_window() const { return _type == type::FUNC_WINDOW; }

std::ostream& operator<<(std::ostream& os, const expr::type& kind) {
    if (const kind_info* k = info(kind)) os << k->display;
    return os;
}

}  // namespace tarnelsql::query
