#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "item_sum.h"
#include "item_windowfunc.h"
#include "sql_locale.h"
#include "sql_window.h"
#include "unireg.h"

#include <string>

#include <boost/algorithm/string/case_conv.hpp>

#include "exception.h"
#include "mysql/engine_text.h"
#include "query/expr.h"
#include "query/item_constant.h"
#include "query/window_forms.h"

namespace tarnelsql::query {

namespace {

using tarnelsql::mysql::text;

// MariaDB's error numbers for a window it refuses.
constexpr int32_t bad_frame_bounds = 4014;
constexpr int32_t frame_not_allowed = 4017;
constexpr int32_t no_order_list = 4018;
constexpr int32_t range_needs_one_key = 4019;
constexpr int32_t invalid_ntile = 4024;

// MariaDB's own text of the error `code`, from the engine's message table; the frame-bound
// and missing-ORDER-BY errors are worded where they are thrown.
std::string engine_message(int32_t code, const char* argument = "") {
    char message[512];
    my_snprintf(message, sizeof message, ER_DEFAULT(static_cast<uint>(code)), argument);
    return message;
}

// The function as the messages name it: "SUM(DISTINCT)" for the engine's "sum(distinct ".
std::string function_name(Item_sum* function) {
    std::string name = text(function->func_name_cstring());
    while (!name.empty() && (name.back() == ' ' || name.back() == '(')) name.pop_back();
    if (name.find('(') != std::string::npos) name += ')';
    return boost::algorithm::to_upper_copy(name);
}

bool is_unbounded(const Window_frame_bound* bound, Window_frame_bound::Bound_precedence_type precedence) {
    return bound->precedence_type == precedence && !bound->offset;
}

void check_frame(const Window_frame& frame, const Window_spec& window) {
    const Window_frame_bound* start = frame.top_bound;
    const Window_frame_bound* end = frame.bottom_bound;
    if (!start || !end) return;
    using precedence = Window_frame_bound::Bound_precedence_type;
    // A frame that starts after it ends by its kinds of bound (an offset may still make it empty).
    if (is_unbounded(start, precedence::FOLLOWING) || is_unbounded(end, precedence::PRECEDING) ||
        (start->precedence_type == precedence::CURRENT && end->precedence_type == precedence::PRECEDING) ||
        (start->precedence_type == precedence::FOLLOWING && end->precedence_type == precedence::CURRENT))
        throw window_form_error(bad_frame_bounds, "Unacceptable combination of window frame bounds");
    const unsigned keys = window.order_list ? window.order_list->elements : 0;
    if (frame.units == Window_frame::UNITS_RANGE && (start->offset || end->offset) && keys != 1)
        throw window_form_error(range_needs_one_key, engine_message(range_needs_one_key));
}

void check_ntile(Item_sum* function) {
    // The bucket count is read per row: a column's changing value is refused as MariaDB
    // refuses it, so only a positive constant is built.
    Item* buckets = function->get_arg_count() > 0 ? function->get_arg(0) : nullptr;
    const bool positive = buckets && reads_no_row(buckets) &&
                          (!buckets->basic_const_item() || (!buckets->is_null() && buckets->val_int() > 0));
    if (!positive) throw window_form_error(invalid_ntile, engine_message(invalid_ntile));
}

}  // namespace

void check_window_form(Item_window_func* item) {
    Item_sum* function = item->window_func();
    const Window_spec* window = item->window_spec;
    const std::string engine_name = text(function->func_name_cstring());
    if (window->window_frame && item->is_frame_prohibited())
        throw window_form_error(frame_not_allowed, engine_message(frame_not_allowed, engine_name.c_str()));
    if (item->is_order_list_mandatory() && (!window->order_list || window->order_list->elements == 0))
        throw window_form_error(no_order_list, "No ORDER BY in the window of '" + engine_name + "'");
    if (window->window_frame) check_frame(*window->window_frame, *window);
    switch (function->sum_func()) {
        case Item_sum::NTILE_FUNC: check_ntile(function); break;
        case Item_sum::GROUP_CONCAT_FUNC: throw not_supported("GROUP_CONCAT as a window function");
        default: break;
    }
    // LEAD, LAG, FIRST_VALUE, MEDIAN, BIT_AND, SUM(DISTINCT) and the like: the server has no
    // operator for them.
    if (expr::item_sum_type_to_type(function) == expr::type::FUNC_UNKNOWN)
        throw not_supported("Window function " + function_name(function));
}

}  // namespace tarnelsql::query
