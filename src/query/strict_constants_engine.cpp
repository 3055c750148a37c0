#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "item_cmpfunc.h"
#include "item_func.h"
#include "item_strfunc.h"
#include "sql_class.h"
#include "sql_lex.h"

#include <algorithm>
#include <string>
#include <vector>

#include "exception.h"
#include "query/strict_constants.h"

namespace tarnelsql::query {

namespace {

// Whether the value of `item` is the session's, which the engine does not hold: a variable,
// DATABASE(), USER(), CONNECTION_ID(); or a stored function's.
bool session_value(Item* item) {
    return dynamic_cast<Item_func_user_var*>(item) || dynamic_cast<Item_func_get_system_var*>(item) ||
           dynamic_cast<Item_func_sysconst*>(item) || dynamic_cast<Item_func_connection_id*>(item) ||
           dynamic_cast<Item_func_sp*>(item);
}

// The items `item` computes its value from.
std::vector<Item*> parts_of(Item* item) {
    std::vector<Item*> parts;
    if (item->type() == Item::COND_ITEM) {
        List_iterator_fast<Item> it(*static_cast<Item_cond*>(item)->argument_list());
        while (Item* a = it++) parts.push_back(a);
    } else if (auto* func = dynamic_cast<Item_args*>(item)) {
        parts.assign(func->arguments(), func->arguments() + func->argument_count());
    } else if (item->type() == Item::ROW_ITEM) {
        for (uint i = 0; i < item->cols(); ++i) parts.push_back(item->element_index(i));
    }
    return parts;
}

// Whether the engine computes `item` alone: literals and functions of them, no column,
// subquery, aggregate, window or value of the session.
bool computed_alone(Item* item) {
    if (session_value(item)) return false;
    switch (item->type()) {
        case Item::CONST_ITEM:
        case Item::NULL_ITEM: return true;
        case Item::FUNC_ITEM:
        case Item::COND_ITEM: {
            const std::vector<Item*> parts = parts_of(item);
            return std::all_of(parts.begin(), parts.end(), computed_alone);
        }
        default: return false;
    }
}

// Reads the value of `item` as the statement would: a condition's truth, else by its type.
void evaluate(Item* item, bool as_condition) {
    if (as_condition) {
        item->val_bool();
        return;
    }
    switch (item->result_type()) {
        case INT_RESULT: item->val_int(); break;
        case REAL_RESULT: item->val_real(); break;
        case DECIMAL_RESULT: {
            my_decimal buffer;
            item->val_decimal(&buffer);
            break;
        }
        case STRING_RESULT:
        case TIME_RESULT: {
            String buffer;
            item->val_str(&buffer);
            break;
        }
        default: break;
    }
}

// How a constant is read: as a value or a condition, and whether MariaDB computes it once for
// the statement (a whole WHERE or HAVING that no row decides) or for each row, when one
// comes.
struct reading {
    bool condition;
    bool once;
};

// Computes the constant `item` with every warning made an error, as in an INSERT under
// strict mode, and raises that error: MariaDB's own where it computes the constant once;
// where it computes it per row, only if a row comes, which the translation cannot know.
void compute_strictly(THD* thd, Item* item, reading how) {
    // Nothing that waits, locks, reads the server's state or differs between two runs: only
    // what MariaDB would compute for a virtual column, with the session's locale and clock.
    Item::vcol_func_processor_result found;
    item->walk(&Item::check_vcol_func_processor, false, &found);
    if ((found.errors & ~(VCOL_SESSION_FUNC | VCOL_TIME_FUNC)) != 0) return;
    Item* self = item;
    if (item->fix_fields_if_needed(thd, &self) || thd->is_error() || !self->const_item()) {
        thd->clear_error();
        return;
    }
    const Abort_on_warning_instant_set strict(thd, true);
    const Check_level_instant_set level(thd, CHECK_FIELD_ERROR_FOR_NULL);
    evaluate(self, how.condition);
    if (!thd->is_error()) return;
    const Diagnostics_area* da = thd->get_stmt_da();
    const std::string message = da->message();
    strict_conversion_error error(static_cast<int32_t>(da->sql_errno()), da->get_sqlstate(), message);
    thd->clear_error();
    if (how.once) throw error;
    throw not_supported("INSERT ... SELECT of a constant that strict mode fails on in each row (" + message + ")");
}

// Computes the largest parts of `item` that no row decides.
void check_item(THD* thd, Item* item, reading how) {
    if (!item) return;
    if (computed_alone(item)) {
        compute_strictly(thd, item, how);
        return;
    }
    // The members of AND and OR are read as conditions.
    const reading part_reading{item->type() == Item::COND_ITEM, false};
    for (Item* part : parts_of(item)) check_item(thd, part, part_reading);
}

}  // namespace

void check_strict_constants(LEX& statement) {
    THD* thd = current_thd;
    if (!thd) return;
    for (SELECT_LEX* select = statement.all_selects_list; select; select = select->next_select_in_list()) {
        List_iterator_fast<Item> items(select->item_list);
        while (Item* item = items++) check_item(thd, item, {false, false});
        check_item(thd, select->where, {true, true});
        check_item(thd, select->having, {true, true});
    }
}

}  // namespace tarnelsql::query
