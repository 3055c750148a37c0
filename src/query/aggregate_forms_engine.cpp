#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "item_sum.h"

#include "exception.h"
#include "query/aggregate_forms.h"

namespace tarnelsql::query {

namespace {

// The LIMIT of GROUP_CONCAT has no public reader.
struct group_concat_limit : Item_func_group_concat {
    static bool written(const Item_func_group_concat* item) { return item->*(&group_concat_limit::limit_clause); }
};

void check_group_concat(const Item_func_group_concat* item) {
    if (item->get_count_field() > 1) throw not_supported("GROUP_CONCAT of several expressions");
    if (item->get_distinct()) throw not_supported("GROUP_CONCAT(DISTINCT ...)");
    if (item->get_order_field() > 0) throw not_supported("ORDER BY inside GROUP_CONCAT");
    // The parser gives a GROUP_CONCAT without SEPARATOR the separator ",".
    const String* separator = item->get_separator();
    if (separator && !(separator->length() == 1 && separator->ptr()[0] == ','))
        throw not_supported("GROUP_CONCAT with SEPARATOR");
    if (group_concat_limit::written(item)) throw not_supported("LIMIT inside GROUP_CONCAT");
}

}  // namespace

void check_aggregate_form(Item_sum* item) {
    switch (item->sum_func()) {
        case Item_sum::COUNT_DISTINCT_FUNC:
            if (item->get_arg_count() > 1) throw not_supported("COUNT(DISTINCT) of several expressions");
            break;
        case Item_sum::GROUP_CONCAT_FUNC: check_group_concat(static_cast<Item_func_group_concat*>(item)); break;
        default: break;
    }
}

}  // namespace tarnelsql::query
