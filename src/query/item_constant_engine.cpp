/*
 * Walks an engine item tree recursively and answers true when each branch ends in a basic constant
 * or a function without arguments.
 */
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "item_cmpfunc.h"
#include "item_func.h"

#include "query/item_constant.h"

namespace tarnelsql::query {

bool reads_no_row(Item* item) {
    if (item->basic_const_item()) return true;
    if (item->type() == Item::COND_ITEM) {
        List_iterator_fast<Item> it(*static_cast<Item_cond*>(item)->argument_list());
        while (Item* arg = it++)
            if (!reads_no_row(arg)) return false;
        return true;
    }
    // Any other kind, such as a column, counts as reading the row, so an unknown item gives false.
    if (item->type() != Item::FUNC_ITEM) return false;
    auto* func = static_cast<Item_func*>(item);
    for (unsigned i = 0; i < func->argument_count(); ++i)
        if (!reads_no_row(func->arguments()[i])) return false;
    return true;
}

}  // namespace tarnelsql::query
