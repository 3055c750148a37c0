// Select-list building from the catalogue, and the lookups by alias and column name.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "exception.h"
#include "query/tree.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/text.h"

namespace tarnelsql::query {

namespace {

// The catalogue's internal column, never shown by `*`.
const std::string internal_column = "kxrv_bson_";

}  // namespace

// Names that differ only by letter case are equivalent here: for "Name" and "NAME" neither is less
// than the other, so a set or map ordered by it keeps just one of them.
bool nocasecomp::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// The result follows the sequence of `columns.order`, and that sequence becomes the column order
// of `*`. Every name in `order` must have its entry in the collection, because the entry found is
// dereferenced without a test.
std::vector<std::string> star_columns(const schema::plain_collection& columns) {
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (const auto& name : columns.order) {
        if (utils::iequals(name, internal_column)) continue;
        // A document or an array has no column form: `*` leaves it out.
        const bsoncxx::type type = columns.find_hashed(name)->type;
        if (type == bsoncxx::type::k_document || type == bsoncxx::type::k_array) continue;
        names.push_back(name);
    }
    return names;
}

// Items are appended, so what already stands in the select list keeps its place and several stars
// expand in the order of the calls.
void tree::expand_star(const collection& c) {
    if (is_derived_table(c)) {
        // Copying an item shares its expression pointer. find_column_item recognises a derived
        // column by that very pointer, so building new expressions here would break its match.
        for (const auto& item : _subquery_from->_select_list) _select_list.push_back(item);
        return;
    }
    const schema::plain_collection& columns = _session.schema()->columns(c);
    for (const auto& name : star_columns(columns)) {
        auto node = std::make_shared<expr>(_session, c, this, name);
        // The node is changed while it is still held as non-const; the list item stores it as a
        // pointer to const.
        if (columns.find(name)->second.array) node->as_string();
        // A column with a fixed value is written as that value: no document holds it.
        _select_list.emplace_back(name, node, node->is_field());
    }
}

// Needs the complete select list: an item appended after this call would be neither processed nor
// have its atoms collected. Columns marked internal are passed to process_fields with false, the
// others with true.
void tree::finish_select_list() {
    for (const auto& item : _select_list) {
        process_fields(item.expression, !item.internal);
        collect_atoms(item.expression);
    }
}

// Letter case counts, and the first of several equal aliases wins. The iterator points into the
// list of master(), which may be another tree than this one, and it does not survive an append to
// that list.
tree::select_list_t::const_iterator tree::find_in_select(const std::string& select) const {
    const auto& list = master()._select_list;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->alias == select) return it;
    }
    return list.end();
}

// Same search as find_in_select with letter case ignored, also silent about duplicates; find_alias
// is the lookup that reports them.
tree::select_list_t::const_iterator tree::ifind_in_select(const std::string& select) const {
    const auto& list = master()._select_list;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (utils::iequals(it->alias, select)) return it;
    }
    return list.end();
}

// A repeated alias is an error only if it stands for different expressions. Items named x and X
// with equal keys resolve to the first of them; with different keys the name throws
// ambiguous_column. No match at all returns the end iterator, not an error.
tree::select_list_t::const_iterator tree::find_alias(const std::string& name, const std::string& clause) const {
    const auto end = select_end();
    auto found = end;
    for (auto it = select_begin(); it != end; ++it) {
        if (!utils::iequals(it->alias, name)) continue;
        if (found == end) {
            found = it;
        } else if (found->expression->key() != it->expression->key()) {
            throw ambiguous_column(name, clause);
        }
    }
    return found;
}

// Finds the item that is this column under its own name. Both the alias and the expression must
// match, so with `b AS a` in the list a search for column a does not stop at that item.
tree::select_list_t::const_iterator tree::find_column_item(const expr& field) const {
    const std::string_view path = field.value_view(1);
    // A column of the derived table stands in this select list as the derived table's own item.
    expr::const_pointer derived_item;
    // The path is looked up in the derived table with letter case significant, so the field must
    // already carry the spelling of the derived table's alias. A column the derived table lacks
    // ends the search at once.
    if (_subquery_from && !_subquery_from_alias.empty() && field.get_collection().alias == _subquery_from_alias) {
        const auto found = _subquery_from->find_in_select(std::string(path));
        if (found == _subquery_from->select_end()) return select_end();
        derived_item = found->expression;
    }
    const auto same = [&](const expr::const_pointer& item) {
        // Pointer identity is enough here because expand_star copies the derived table's items
        // together with their expression pointers.
        if (derived_item) return item == derived_item;
        return item->is_field() && item->get_collection() == field.get_collection() &&
               item->value_view() == field.value_view();
    };
    for (auto it = select_begin(); it != select_end(); ++it) {
        if (utils::iequals(it->alias, path) && same(it->expression)) return it;
    }
    return select_end();
}

// Never throws for a table the catalogue does not know; such a table just counts as not having the
// column. Callers for whom that difference matters must test for it first, as is_outer_column
// does.
bool tree::has_column(const std::string& name) const {
    // The name as written is most often a column's own spelling: every table is asked for
    // it before any is searched with case ignored.
    const auto holds = [&](std::size_t position, bool exact) {
        const collection& c = table_at(position);
        if (c.empty()) return false;
        // ihas_select ignores letter case and so covers the exact spelling too; the derived table
        // is therefore asked in the second pass only.
        if (is_derived_table(c)) return !exact && _subquery_from->ihas_select(name);
        const schema::plain_collection* columns = catalogue_columns(position);
        if (!columns) return false;
        if (exact) return columns->holds(name);
        const auto named = [&](const auto& column) { return utils::iequals(column.first, name); };
        return std::any_of(columns->begin(), columns->end(), named);
    };
    // The two passes change the cost, not the answer: an exact hit in the last table is found
    // before any table's columns are walked one by one.
    for (const bool exact : {true, false}) {
        for (std::size_t position = 0; position < table_count(); ++position) {
            if (holds(position, exact)) return true;
        }
    }
    return false;
}

// Compares the column name alone, not its table, so a key on a column of one table also answers
// for a like-named column of another. Keys that are expressions rather than plain fields do not
// count.
bool tree::is_group_column(const std::string& name) const {
    return std::any_of(_group_key_list.begin(), _group_key_list.end(), [&](const group_key& key) {
        return key.expression->is_field() && utils::iequals(key.expression->value_view(1), name);
    });
}

bool tree::groups_or_selects(const expr& field) const {
    const auto same_column = [&](const expr::const_pointer& e) {
        return e->is_field() && e->get_collection() == field.get_collection() &&
               utils::iequals(e->value_view(), field.value_view());
    };
    const auto keyed = [&](const group_key& key) { return same_column(key.expression); };
    const auto selected = [&](const select_list_item& item) { return same_column(item.expression); };
    // The first two tests compare table and path. find_column_item adds the items taken over from
    // a derived table, whose expressions belong to the inner query and need not carry this field's
    // table.
    return std::any_of(_group_key_list.begin(), _group_key_list.end(), keyed) ||
           std::any_of(select_begin(), select_end(), selected) || find_column_item(field) != select_end();
}

bool tree::has_select_begins_with(const std::string& prefix) const {
    for (auto it = select_begin(); it != select_end(); ++it) {
        // An alias shorter than the prefix is compared whole and so never matches. An empty prefix
        // matches as soon as the list has one item.
        if (it->alias.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

bool tree::ihas_select_begins_with(const std::string& prefix) const {
    for (auto it = select_begin(); it != select_end(); ++it) {
        if (utils::istarts_with(it->alias, prefix)) return true;
    }
    return false;
}

// The main table is tried first, then its further aliases, then the joined tables, all with letter
// case significant. For an unknown alias, `strict` returns a collection with an empty name, which
// collection_in_scope tests for; otherwise the alias itself is taken as the table's name.
collection tree::get_collection_for_alias(const std::string& db, const std::string& alias, bool strict) const {
    if (alias == _collection.alias) return _collection;
    for (const auto& name : _mysql_aliases) {
        if (alias == name) return _collection;
    }
    for (const auto& dimension : _dimensions) {
        if (dimension.alias == alias) return dimension;
    }
    return strict ? collection(db, "", "") : collection(db, alias, alias);
}

// One table unknown to the catalogue makes the whole call throw, even when an earlier table
// already matched, since the unknown one might hold the name as well.
tree::collections_t tree::get_collections_for_field(const std::string& field_name) const {
    collections_t result;
    for (std::size_t position = 0; position < table_count(); ++position) {
        if (holds_field(position, field_name)) result.push_back(table_at(position));
    }
    return result;
}

// Counts the owners of a name and describes the first. A count of 0 means no table has it, 1 a
// unique owner, and more than 1 an ambiguous name.
tree::field_owners tree::find_field_owners(const std::string& field_name) const {
    // Every table is asked, as get_collections_for_field asks them: an unknown one is refused.
    field_owners owners;
    for (std::size_t position = 0; position < table_count(); ++position) {
        const collection& c = table_at(position);
        // A catalogue table's entry for the name also gives its type: no second search.
        const schema::column* found = nullptr;
        const schema::plain_collection* columns = nullptr;
        const std::string* spelled = nullptr;
        if (is_derived_table(c)) {
            const auto item = _subquery_from->ifind_in_select(field_name);
            if (item == _subquery_from->select_end()) continue;
            spelled = &item->alias;
        } else {
            columns = catalogue_columns(position);
            if (!columns) throw unknown_table(c.name);
            bool ambiguous = false;
            // When two columns differ only by case the count is raised by 2, so the test for 0
            // below fails and this table is not recorded as first owner. The count must therefore
            // be read before the `first` members.
            spelled = columns->spelling(field_name, ambiguous);
            // Two columns of one table that differ only by case are two owners of the name.
            if (ambiguous) owners.count += 2;
            if (!spelled) continue;
            found = columns->find_hashed(*spelled);
        }
        // The table and the spelling are kept as pointers, not copies: the spelling lives in the
        // derived table's select list or in the catalogue's columns.
        if (owners.count++ == 0) {
            owners.first = &c;
            owners.first_position = position;
            owners.first_spelling = spelled;
            // The type is left unset for a table that stores arrays, the same rule that
            // catalogue_type follows.
            if (found && !columns->stores_arrays) owners.first_type = found->type;
        }
    }
    return owners;
}

// No type is an ordinary answer here: a derived table, an unknown table, a table that stores
// arrays and a missing column all give an empty result instead of an exception.
optional<bsoncxx::type> tree::catalogue_type(std::size_t position, const std::string& column) const {
    if (is_derived_table(table_at(position))) return {};
    const schema::plain_collection* columns = catalogue_columns(position);
    if (!columns || columns->stores_arrays) return {};
    const schema::column* found = columns->find_hashed(column);
    if (!found) return {};
    return found->type;
}

// Unlike has_column, this throws unknown_table when the catalogue has no entry for the table.
bool tree::holds_field(std::size_t position, const std::string& field_name) const {
    const collection& c = table_at(position);
    // A derived table's columns are its select list, not a catalogue table.
    if (is_derived_table(c)) return _subquery_from->ihas_select(field_name);
    const schema::plain_collection* columns = catalogue_columns(position);
    if (!columns) throw unknown_table(c.name);
    bool ambiguous = false;
    // A name that fits two columns differing only by case counts as held, even if spelling() gives
    // no single spelling for it.
    return columns->spelling(field_name, ambiguous) || ambiguous;
}

// Returns the column's name as its table spells it, or null for an empty collection, an unknown
// table or a missing column. The pointer refers to a string owned by the select list or the
// catalogue. Only an ambiguous name throws from here, and `clause` serves that message.
const std::string* tree::column_spelling(const collection& c, const std::string& name,
                                         const std::string& clause) const {
    if (c.empty()) return nullptr;
    if (is_derived_table(c)) {
        const auto item = _subquery_from->ifind_in_select(name);
        return item == _subquery_from->select_end() ? nullptr : &item->alias;
    }
    // A table of this SELECT has its columns at hand; one of an enclosing SELECT is asked for.
    const schema::plain_collection* columns = nullptr;
    std::size_t position = 0;
    while (position < table_count() && table_at(position) != c) ++position;
    // A position equal to table_count() means that no table of this tree is `c`.
    if (position < table_count()) {
        columns = catalogue_columns(position);
    } else if (const auto catalogue = _session.schema()) {
        // An unknown table is turned into the null result, so the caller gets "no spelling" rather
        // than an error.
        try {
            columns = &catalogue->columns(c);
        } catch (const unknown_table&) {
        }
    }
    if (!columns) return nullptr;
    bool ambiguous = false;
    const std::string* spelled = columns->spelling(name, ambiguous);
    if (ambiguous) throw ambiguous_column(name, clause);
    return spelled;
}

tree::collections_t tree::get_collections_for_path(const std::string& head) const {
    // A unit tree reads its ORDER BY against its first SELECT, as its select list.
    if (&master() != this) return master().get_collections_for_path(head);
    collections_t result;
    // The dot keeps the match to whole path steps: head "address" finds "address.city", but
    // neither "addresses" nor a plain column "address".
    const std::string prefix = head + ".";
    const auto begins_path = [&](const std::string& name) { return utils::istarts_with(name, prefix); };
    const auto holds = [&](std::size_t position) {
        const collection& c = table_at(position);
        if (c.empty()) return false;
        if (is_derived_table(c)) {
            const auto& list = _subquery_from->_select_list;
            return std::any_of(list.begin(), list.end(), [&](const auto& item) { return begins_path(item.alias); });
        }
        // A table the catalogue does not know has no paths.
        const schema::plain_collection* columns = catalogue_columns(position);
        if (!columns) return false;
        return std::any_of(columns->begin(), columns->end(),
                           [&](const auto& column) { return begins_path(column.first); });
    };
    for (std::size_t position = 0; position < table_count(); ++position) {
        if (holds(position)) result.push_back(table_at(position));
    }
    return result;
}

// The order of the tests is the scoping rule: a column of the subquery's own tables hides one of
// the same name further out, and only then are the enclosing trees asked, from the nearest
// outwards.
bool tree::is_outer_column(const std::string& name) const {
    if (!_outer) return false;
    // A table the catalogue does not know may hold the column: it stays the subquery's own.
    for (std::size_t position = 0; position < table_count(); ++position) {
        const collection& c = table_at(position);
        if (!c.empty() && !is_derived_table(c) && !catalogue_columns(position)) return false;
    }
    if (has_column(name)) return false;
    for (const tree* t = _outer; t; t = t->_outer) {
        if (t->has_column(name)) return true;
    }
    return false;
}

// Walks from the innermost SELECT outwards, so an inner alias hides the same alias outside. With
// no match the result is an empty collection, which callers recognise by its empty name.
collection tree::collection_in_scope(const std::string& alias) const {
    for (const tree* t = &master(); t; t = t->_outer) {
        collection found = t->get_collection_for_alias("", alias, true);
        if (!found.name.empty()) return found;
    }
    return collection();
}

// The first tree in scope that has `c` as its main table and `_mysql_schema` set decides: only the
// qualifier "mysql" then fits. Every other table is left to the collection's own test.
bool tree::in_database(const collection& c, const std::string& qualifier) const {
    for (const tree* t = &master(); t; t = t->_outer) {
        if (t->_mysql_schema && c == t->_collection) return qualifier == "mysql";
    }
    return c.in_database(qualifier);
}

// Returns the set's own element rather than the argument; under an ordering such as nocasecomp the
// two can be spelled differently. A name not in the set comes back unchanged.
std::string tree::get_field_name(const std::string& name) const {
    const auto it = _field_names.find(name);
    return it == _field_names.end() ? name : *it;
}

// Fills the cache slot of one table, so `position` must be below table_count(). The resize comes
// before the reference is taken because it may move the slots.
const schema::plain_collection* tree::look_up_columns(std::size_t position) const {
    if (position >= _known_columns.size()) _known_columns.resize(table_count());
    known_columns& known = _known_columns[position];
    // Set before the lookup, so that a failed one is remembered too: the slot then keeps its null
    // columns along with the mark.
    known.looked_up = true;
    if (const auto catalogue = _session.schema()) {
        try {
            known.columns = &catalogue->columns(table_at(position));
        } catch (const unknown_table&) {
        }
    }
    return known.columns;
}

// Gives the zero-based place of this very expression object: the second item gives 1. An equal
// expression held by another pointer is not found and ends in unknown_column.
int tree::get_field_count(const expr::const_pointer& e, const std::string& clause) const {
    int position = 0;
    for (auto it = select_begin(); it != select_end(); ++it, ++position) {
        if (it->expression == e) return position;
    }
    throw unknown_column(e->get_field_name(), clause);
}

}  // namespace tarnelsql::query
