#include "response/query.h"

#include <algorithm>
#include <stdexcept>

#include "exception.h"
#include "pipeline.h"
#include "projected.h"
#include "query/expr.h"
#include "query/expr_kinds.h"
#include "query/query.h"
#include "query/tree.h"
#include "response/value_text.h"
#include "session.h"
#include "utils/document.h"
#include "utils/text.h"

namespace tarnelsql {
namespace response {

namespace {

// The precision shown for a DECIMAL whose digits before the point are not known: MySQL's widest.
constexpr unsigned widest_decimal_precision = 65;

// Where MySQL's type of an item says more than its values' BSON type: the scale of a
// CAST AS DECIMAL(m, d), a DATE, the digits of a second of a DATETIME(n).
void show_as_mysql_type(column_definition& col, const tarnelsql::query::expr& e) {
    if (e.get_type() == tarnelsql::query::expr::type::FUNC_ROUND && e.decimal_limit()) {
        show_as_decimal(col, e.decimal_precision(), *e.decimal_scale());
        return;
    }
    if (e.is_day_only()) {
        show_as_date(col);
        return;
    }
    if (const auto digits = e.date_scale()) {
        show_as_datetime(col, *digits);
        return;
    }
    if (e.get_result_type() != bsoncxx::type::k_double) return;
    // A quotient's value is the backend's double, which DISTINCT, GROUP BY and the aggregates
    // over it read: rounded only where it is shown, equal rows would appear.
    if (tarnelsql::query::carries_quotient(e)) return;
    // An exact number is MySQL's DECIMAL of its scale (0.50 * quantity), a double may have
    // decimals of its own (ROUND(amount, 2)); both are written with that many.
    const auto form = tarnelsql::query::form_of(e);
    if (!form.decimals || *form.decimals == 0) return;
    if (form.exact)
        show_as_decimal(col, widest_decimal_precision, *form.decimals);
    else
        show_with_decimals(col, *form.decimals);
}

// A UNION's date column at `position`: a DATE where every member gives days, else a DATETIME
// with the most digits of a second a member shows. NULL members take no part.
void show_union_dates(column_definition& col, const tarnelsql::query::tree& unit, std::size_t position) {
    if (col.btype != bsoncxx::type::k_date) return;
    bool days = true;
    optional<unsigned> most;
    for (const auto& member : unit._trees) {
        const auto& e = *member._select_list[position].expression;
        if (e.is_null()) continue;
        const auto digits = e.date_scale();
        if (!digits) return;
        days = days && e.is_day_only();
        most = std::max(most.value_or(0), *digits);
    }
    if (!most) return;
    if (days)
        show_as_date(col);
    else
        show_as_datetime(col, *most);
}

// A UNION's number column at `position`: MySQL's DECIMAL where every member gives an exact
// number, with the most decimals a member has. NULL members take no part.
void show_union_decimals(column_definition& col, const tarnelsql::query::tree& unit, std::size_t position) {
    if (col.btype != bsoncxx::type::k_double) return;
    optional<unsigned> most;
    for (const auto& member : unit._trees) {
        const auto& e = *member._select_list[position].expression;
        if (e.is_null()) continue;
        if (tarnelsql::query::carries_quotient(e)) return;
        const auto form = tarnelsql::query::form_of(e);
        if (!form.exact || !form.decimals) return;
        most = std::max(most.value_or(0), *form.decimals);
    }
    if (most && *most > 0) show_as_decimal(col, widest_decimal_precision, *most);
}

}  // namespace

// The columns of the session's current statement, in select-list order. An item written in
// the statement is read under its positional name; a column of a * expansion under the
// canonical name of a field of another table, else under the name the main pipeline gave it,
// else its alias. A UNION's columns are all read by position, in the type its members give them.
void query::prepare_response_structure() {
    if (!_session._query) throw not_supported("Result columns without a statement");
    const auto& statement = *_session._query;
    const auto& unit = statement.get_tree();
    const auto& tree = unit.master();
    if (unit.is_union()) {
        for (std::size_t i = 0; i < unit._select_list.size(); ++i) {
            const auto& column = unit._select_list[i];
            add_column(column.alias, utils::get_field_name(static_cast<int>(i)), column.expression->get_result_type(),
                       tree._select_list[i].expression->get_collection().alias);
            show_as_mysql_type(_columns.back(), *column.expression);
            show_union_dates(_columns.back(), unit, i);
            show_union_decimals(_columns.back(), unit, i);
        }
        return;
    }
    const auto& projected = statement.main_pipeline().get_projected();
    for (const auto& item : tree._select_list) {
        const auto& e = *item.expression;
        std::string field;
        if (!item.internal || tree.star_by_position()) {
            field = utils::get_field_name(static_cast<int>(_columns.size()));
        } else if (e.is_field() && !e.is_fact_only()) {
            field = e.build_name(false);
        } else if (e.is_field() && projected.exists(e)) {
            field = projected.lh(e);
        } else {
            field = item.alias;
        }
        try {
            add_column(item.alias, field, e.get_result_type(), e.get_collection().alias);
        } catch (const column_type_not_supported&) {
            throw column_type_not_supported(e.get_result_type(), item.alias);
        }
        show_as_mysql_type(_columns.back(), e);
    }
}

void query::store_row(bsoncxx::document::view view) {
    mysql::buffer row;
    for (const auto& col : _columns) {
        const auto found = utils::find_element(view, col.projected_name);
        const auto text =
            found != view.end() && column_takes(col.btype, found->type()) ? column_text(col, *found) : std::nullopt;
        if (text)
            row.store_lenenc_str(*text);
        else
            row.store_null();
    }
    _buffer->store_packet(row);
}

}  // namespace response
}  // namespace tarnelsql
