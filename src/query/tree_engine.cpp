// The steps of tree construction that read the engine's parsed statement.
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "item_cmpfunc.h"
#include "item_windowfunc.h"
#include "sql_class.h"
#include "sql_lex.h"
#include "sql_window.h"
#include "table.h"

#include <cstring>
#include <string>

#include "check.h"
#include "exception.h"
#include "log.h"
#include "mysql/engine_text.h"
#include "query/expr_kinds.h"
#include "query/fixed_columns.h"
#include "query/statement_tables.h"
#include "query/tree.h"
#include "query/union_type.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/names.h"
#include "utils/secret_mask.h"

namespace tarnelsql::query {

namespace {

using tarnelsql::mysql::text;

bool is_derived(const TABLE_LIST* t) { return t->derived != nullptr; }

bool is_conjunction(Item* item) {
    return item->type() == Item::COND_ITEM && static_cast<Item_cond*>(item)->functype() == Item_func::COND_AND_FUNC;
}

// An integer literal in GROUP BY or ORDER BY is a select-list position (in a window, a constant).
bool is_position(Item* item) { return item->type() == Item::CONST_ITEM && item->cmp_type() == INT_RESULT; }

// The position's decimal text, read as the full 64-bit value the statement wrote.
std::string position_text(Item* item) {
    const longlong v = item->val_int();
    return item->unsigned_flag ? std::to_string(static_cast<ulonglong>(v)) : std::to_string(v);
}

// The statement text of an item, as the engine prints it, passwords hidden.
std::string item_text(Item* item) {
    StringBuffer<256> buffer;
    item->print(&buffer, QT_ORDINARY);
    return utils::mask_passwords(std::string_view(buffer.ptr(), buffer.length()));
}

bool has_descending(const ORDER* entry) {
    for (; entry; entry = entry->next)
        if (entry->direction == ORDER::ORDER_DESC) return true;
    return false;
}

std::uint64_t limit_value(Item* item) { return static_cast<std::uint64_t>(item->val_int()); }

// A FROM entry whose feature the tree does not read; empty when there is none.
std::string unsupported_table_feature(TABLE_LIST* t) {
    if (t->with || t->is_with_table()) return "WITH";
    if (t->table_function) return "JSON_TABLE";
    if (t->sequence) return "Sequences";
    if (t->vers_conditions.is_set()) return "FOR SYSTEM_TIME";
    if (t->partition_names && !t->partition_names->is_empty()) return "PARTITION";
    // MySQL refuses a hint naming an index the table lacks; the catalogue lists no index.
    if (t->index_hints) {
        List_iterator_fast<Index_hint> hints(*t->index_hints);
        while (Index_hint* hint = hints++)
            if (hint->key_name.length > 0) return "An index hint naming an index";
    }
    for (const TABLE_LIST* e = t; e; e = e->embedding) {
        if (e->join_using_fields || (e->natural_join && e->natural_join->join_using_fields)) return "JOIN ... USING";
    }
    if (t->natural_join || t->is_natural_join) return "NATURAL JOIN";
    // An ON condition of a parenthesised join sits on the nest, which the flat table list
    // does not show: reading on without it would lose the condition.
    for (const TABLE_LIST* nest = t->embedding; nest; nest = nest->embedding) {
        if (nest->on_expr) return "Nested joins";
    }
    return {};
}

// A locking read would be answered as a plain read, its lock never taken.
void refuse_locking_read(st_select_lex* select_lex) {
    switch (select_lex->select_lock) {
        case st_select_lex::FOR_UPDATE:
            throw not_supported(select_lex->skip_locked ? "SELECT ... FOR UPDATE SKIP LOCKED"
                                                        : "SELECT ... FOR UPDATE");
        case st_select_lex::IN_SHARE_MODE:
            throw not_supported(select_lex->skip_locked ? "SELECT ... LOCK IN SHARE MODE SKIP LOCKED"
                                                        : "SELECT ... LOCK IN SHARE MODE");
        default: break;
    }
}

// A member of a UNION, whose rows reach the target only through the union pipeline.
bool is_union_member(st_select_lex* select_lex) {
    st_select_lex_unit* unit = select_lex->master_unit();
    return unit && unit->first_select() && unit->first_select()->next_select();
}

void refuse_set_operation(st_select_lex* select_lex) {
    switch (select_lex->get_linkage()) {
        case INTERSECT_TYPE: throw not_supported("INTERSECT");
        case EXCEPT_TYPE: throw not_supported("EXCEPT");
        default: break;
    }
}

// MySQL reads a number or date back from the text its UNION column made of it when the target
// column is no text; the union's rows hold the texts only.
void refuse_union_texts(const tree::trees& members, const schema::plain_collection& target,
                        const std::vector<std::string>& columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const schema::column* column = target.find_hashed(columns[i]);
        if (!column || column->type == bsoncxx::type::k_utf8) continue;
        for (const auto& member : members) {
            const auto& item = *member._select_list[i].expression;
            if (union_member_conversion(member._union_types[i], item) == union_conversion::text) {
                throw not_supported(
                    "INSERT ... SELECT of a UNION's text column made of numbers or dates into the "
                    "non-text column '" +
                    columns[i] + "'");
            }
        }
    }
}

// Whether MySQL writes a UNION column of type `value` into a field of type `field` unchanged;
// the union pipeline appends its rows with no conversion of its own.
bool union_writes_as_is(bsoncxx::type value, bsoncxx::type field) {
    using bsoncxx::type;
    if (value == type::k_null || value == field) return true;
    switch (field) {
        case type::k_utf8: return false;
        case type::k_date: return false;
        case type::k_int32:
        case type::k_int64: return value == type::k_int32 || value == type::k_int64 || value == type::k_bool;
        case type::k_double:
        case type::k_decimal128: return is_number_type(value) || value == type::k_bool;
        default: return true;
    }
}

// A UNION's numbers written into a text field, its texts or numbers into a date field, its
// fractions into an integer field: MySQL converts each value, the union pipeline would not.
void refuse_union_conversions(const tree::select_list_t& list, const schema::plain_collection& target,
                              const std::vector<std::string>& columns) {
    for (std::size_t i = 0; i < columns.size() && i < list.size(); ++i) {
        const schema::column* column = target.find_hashed(columns[i]);
        if (!column) continue;
        const bsoncxx::type value = list[i].expression->get_result_type();
        if (!union_writes_as_is(value, column->type)) {
            throw not_supported("INSERT ... SELECT of a UNION column of another type into the column '" + columns[i] +
                                "'");
        }
    }
}

}  // namespace

void tree::refuse_unsupported(st_select_lex* select_lex) const {
    refuse_locking_read(select_lex);
    refuse_set_operation(select_lex);
    if (select_lex->tvc) throw not_supported("VALUES");
    if (select_lex->get_with_clause() || select_lex->master_unit()->with_clause) throw not_supported("WITH");
    if (select_lex->olap == ROLLUP_TYPE) throw not_supported("WITH ROLLUP");
    if (select_lex->limit_params.with_ties) throw not_supported("WITH TIES");
    for (TABLE_LIST* t = select_lex->get_table_list(); t; t = t->next_local) {
        const std::string feature = unsupported_table_feature(t);
        if (!feature.empty()) throw not_supported(feature);
    }
}

tree::tree(session& session, st_select_lex* select_lex, const LEX* statement, const tree* outer)
    : _session(session), _outer(outer) {
    refuse_unsupported(select_lex);
    TABLE_LIST* first = select_lex->get_table_list();
    if (!statement) {
        if (first) set_collection(collection(first));
        process_from(select_lex, nullptr);
    } else if (first) {
        set_collection(tarnelsql::query::get_read_collection(session, select_lex));
        if (tarnelsql::query::has_out(*statement) && !is_union_member(select_lex)) {
            process_insert_select(tarnelsql::query::get_write_collection(*statement).name);
        }
        _mysql_schema = tarnelsql::query::is_mysql_schema(session, select_lex);
        if (_mysql_schema) {
            process_mysql_from(select_lex);
        } else {
            process_from(select_lex, statement);
        }
    }
    process_options(select_lex);
    process_select_list(select_lex->item_list);
    // Only the statement's own SELECT fills the target; a derived table's items do not.
    if (statement && has_out() && select_lex == statement->first_select_lex() && !is_union_member(select_lex)) {
        process_insert_columns(*statement, _select_list);
    }
    process_where(select_lex->where);
    process_group(select_lex->group_list.first, _group_key_list, expr::GROUP);
    process_having(select_lex->having);
    process_order(select_lex->order_list.first, _order_list, expr::ORDER);
    // MariaDB returns the groups in the order of GROUP BY's keys when nothing else orders
    // them; a key written DESC asks for that order.
    if (!select_lex->order_list.first && has_descending(select_lex->group_list.first))
        process_order(select_lex->group_list.first, _order_list, expr::ORDER);
    settle_having_filters();
    process_limit(select_lex);
    _outer = nullptr;  // the outer tree may move once built
    _known_columns.clear();
    if (statement && log::enabled(el::Level::Debug)) LOG(DEBUG) << "tree: " << utils::shown(to_string());
}

tree::tree(session& session, st_select_lex_unit* unit, const LEX* statement) : _session(session) {
    st_select_lex* first = unit->first_select();
    QL_CHECK(first != nullptr, "a statement without a SELECT");
    if (unit->with_clause) throw not_supported("WITH");
    for (st_select_lex* select = first; select; select = select->next_select()) {
        // The gateway answers a read of the mysql schema with no rows only for the whole
        // statement; a member would read the metadata collection instead.
        if (statement && first->next_select() && tarnelsql::query::is_mysql_schema(session, select)) {
            throw not_supported("The mysql schema in a UNION");
        }
        _trees.emplace_back(session, select, statement);
    }
    if (_trees.size() > 1) {
        for (auto& member : _trees) {
            if (member._select_list.size() != _trees.front()._select_list.size()) throw different_column_count();
            member._union_member = true;
        }
        for (std::size_t i = 0; i < _trees.front()._select_list.size(); ++i) {
            const auto& item = _trees.front()._select_list[i];
            auto column = std::make_shared<expr>(session, _collection, &_trees.front(), item.alias);
            union_column column_type = union_item_type(*item.expression);
            for (const auto& member : _trees) {
                column_type = union_column_type(column_type, union_item_type(*member._select_list[i].expression));
            }
            column->as_type(column_type.type, column_type.day_only);
            for (auto& member : _trees) member._union_types.push_back(column_type);
            _select_list.emplace_back(item.alias, column, false);
        }
        // The union pipeline appends the rows once, after the union's DISTINCT, ORDER BY and
        // LIMIT, reading them by position.
        if (statement && tarnelsql::query::has_out(*statement)) {
            process_union_insert(tarnelsql::query::get_write_collection(*statement).name);
            process_insert_columns(*statement, _select_list);
        }
    }
    // The union command has one "distinct" for all members: UNION ALL members after the last
    // distinct UNION would lose their duplicates.
    if (unit->union_distinct && unit->union_distinct->next_select()) {
        throw not_supported("UNION ALL after a distinct UNION");
    }
    _distinct = unit->union_distinct != nullptr;
    st_select_lex* global = unit->global_parameters();
    if (global->limit_params.with_ties) throw not_supported("WITH TIES");
    process_order(global->order_list.first, _order_list, expr::ORDER);
    process_limit(global);
    // The unit's ORDER BY looked its names up through the first member as well.
    for (auto& member : _trees) member._known_columns.clear();
    _known_columns.clear();
    if (log::enabled(el::Level::Debug)) LOG(DEBUG) << "tree unit: " << utils::shown(to_string());
}

void tree::process_insert_columns(const LEX& statement, const select_list_t& list) {
    const collection target = tarnelsql::query::get_write_collection(statement);
    const schema::plain_collection* known = nullptr;
    if (const auto catalogue = _session.schema()) {
        try {
            known = &catalogue->columns(target);
        } catch (const unknown_table&) {
        }
    }
    std::vector<std::string> columns;
    List_iterator_fast<Item> it(const_cast<List<Item>&>(statement.field_list));
    while (Item* item = it++) {
        const std::string name = text(static_cast<Item_ident*>(item)->field_name);
        if (known && !known->holds(name)) throw unknown_column(name, "field list");
        columns.push_back(name);
    }
    // Without a column list, every column of the target in the order * shows them.
    if (columns.empty() && known) columns = star_columns(*known);
    if (!columns.empty() && columns.size() != list.size()) throw column_count_mismatch();
    _out_types.clear();
    for (const std::string& name : columns) {
        const schema::column* column = known ? known->find_hashed(name) : nullptr;
        _out_types.push_back(column ? optional<bsoncxx::type>(column->type) : std::nullopt);
    }
    if (known && is_union()) {
        refuse_union_texts(_trees, *known, columns);
        refuse_union_conversions(list, *known, columns);
    }
    _out_columns = std::move(columns);
}

void tree::process_from(st_select_lex* select_lex, const LEX* statement) {
    bool has_derived = false;
    bool has_table = false;
    for (TABLE_LIST* t = select_lex->get_table_list(); t; t = t->next_local) {
        const collection current(t);
        if (is_derived(t)) {
            // The statement reads the collection of the table before it, which the derived
            // table's stages would then read as if it were their own.
            if (has_table) throw not_supported("Derived table after another table in FROM");
            // A second derived table would replace the first, whose columns would then
            // silently read as missing.
            if (has_derived) throw not_supported("Multiple subqueries in FROM clause");
            has_derived = true;
            st_select_lex* inner = t->derived->first_select();
            // The engine nests an INTERSECT or EXCEPT that follows a UNION as a derived table.
            for (st_select_lex* select = inner; select; select = select->next_select()) refuse_set_operation(select);
            // The union command takes plain SELECTs: a UNION inside a member has no place in it.
            if (inner && inner->next_select()) {
                throw not_supported(select_lex->is_unit_nest() ? "UNION nested in parentheses"
                                                               : "UNION in a derived table");
            }
            if (!inner) throw not_supported("Multiple subqueries in FROM clause");
            _subquery_from = std::make_shared<tree>(_session, inner, statement);
            set_collection(collection(current.db, current.alias, ""));
            _subquery_from_alias = current.alias;
        } else if (has_derived && current.alias == _subquery_from_alias) {
            // The engine's parser tells apart only the tables it names itself.
            throw nonunique_table(current.alias);
        } else if (t->mdl_request.type == MDL_SHARED_READ && current != _collection) {
            _dimensions.push_back(current);
        }
        if (t->on_expr) add_join_filter(t->on_expr, t->outer_join, current);
        if (!is_derived(t) && t->mdl_request.type == MDL_SHARED_READ) has_table = true;
    }
}

void tree::process_mysql_from(st_select_lex* select_lex) {
    TABLE_LIST* first = select_lex->get_table_list();
    _mysql_table = text(first->table_name);
    for (TABLE_LIST* t = first; t; t = t->next_local) {
        _mysql_aliases.push_back(text(t->alias));
        if (!t->on_expr) continue;
        // Every alias reads the one collection that stands for the schema: an inner join's
        // condition filters its rows as WHERE would, an outer join's has no such reading.
        if (t->outer_join) throw not_supported("An outer join of mysql schema tables");
        process_conjuncts(t->on_expr, expr::WHERE);
    }
}

void tree::process_options(st_select_lex* select_lex) {
    if (select_lex->options & SELECT_DISTINCT) _distinct = true;
}

void tree::process_limit(st_select_lex* select_lex) {
    const auto& limit = select_lex->limit_params;
    if (!limit.explicit_limit) return;
    if (limit.select_limit) _limit = limit_value(limit.select_limit);
    if (limit.offset_limit) _skip = limit_value(limit.offset_limit);
}

void tree::process_select_list(List<Item>& item_list) {
    _select_list.reserve(item_list.elements);
    List_iterator_fast<Item> it(item_list);
    while (Item* item = it++)
        if (item->is_explicit_name() && item->name.str) _written_aliases.insert(text(item->name));
    it.rewind();
    while (Item* item = it++) {
        collection c = _collection;
        bool qualified = true;
        bool star = false;
        if (item->type() == Item::FIELD_ITEM || item->type() == Item::REF_ITEM) {
            qualified = false;
            auto* ident = static_cast<Item_ident*>(item);
            star = item->type() == Item::FIELD_ITEM && ident->field_name.str &&
                   std::strcmp(ident->field_name.str, "*") == 0;
            const std::string table = text(ident->table_name);
            // d.* of a derived table d is its columns only.
            if (!table.empty() && table == _subquery_from_alias) qualified = true;
            if (!table.empty() && table != _subquery_from_alias) {
                const std::string db_qualifier = text(ident->db_name);
                const std::string db = db_qualifier.empty() ? _session.database_name() : db_qualifier;
                c = get_collection_for_alias(db, table, true);
                if (!db_qualifier.empty() && !in_database(c, db_qualifier)) c = collection();
                if (c.name.empty()) {
                    // t.x can be the dotted path "t.x" of a table of FROM; the node resolves it.
                    const std::string head = db_qualifier.empty() ? table : db_qualifier;
                    if (star) throw unknown_table(db_qualifier.empty() ? table : db_qualifier + "." + table);
                    if (get_collections_for_path(head).empty()) {
                        // As MySQL names it: db.t.col is an unknown column, t.col an unknown table.
                        if (db_qualifier.empty()) throw unknown_table(table);
                        throw unknown_column(db_qualifier + "." + table + "." + text(ident->field_name),
                                             expr::to_string(expr::SELECT));
                    }
                    c = _collection;
                }
                qualified = true;
            }
        }
        if (!star) {
            expr::clause clause = expr::SELECT;
            if (item->type() == Item::WINDOW_FUNC_ITEM) {
                preprocess_window_func(static_cast<Item_window_func*>(item));
                clause = expr::WINDOW;
            }
            auto node = std::make_shared<expr>(_session, item, c, this, clause);
            std::string alias = text(item->name);
            utils::check_utf8(alias);
            _select_list.emplace_back(std::move(alias), node, false);
            continue;
        }
        if (_mysql_schema) {
            // Never read: only an answer without rows names the columns (query::empty).
            if (_mysql_table != "user") throw not_supported("SELECT * from mysql." + _mysql_table);
            if (_mysql_aliases.size() > 1) throw not_supported("SELECT * from a join of mysql schema tables");
            _mysql_star_at = _select_list.size();
            continue;
        }
        // MySQL: "No tables used".
        if (reads_no_table()) throw not_supported("SELECT * without FROM");
        expand_star(c);
        if (!qualified) {
            for (const auto& dimension : _dimensions) expand_star(dimension);
        }
    }
    finish_select_list();
}

void tree::process_where(Item* where) { process_conjuncts(where, expr::WHERE); }

void tree::process_having(Item* having) { process_conjuncts(having, expr::HAVING); }

void tree::process_conjuncts(Item* condition, expr::clause clause) {
    if (!condition) return;
    if (!is_conjunction(condition)) {
        add_filter_to_tree(condition, clause, filter::join::none, collection());
        return;
    }
    List_iterator_fast<Item> it(*static_cast<Item_cond*>(condition)->argument_list());
    while (Item* conjunct = it++) add_filter_to_tree(conjunct, clause, filter::join::none, collection());
}

void tree::add_join_filter(Item* item, unsigned int join_type, const collection& c) {
    // The engine keeps a RIGHT JOIN as the left join of the swapped tables, with both bits.
    filter::join kind = filter::join::inner;
    if (join_type & JOIN_TYPE_RIGHT) {
        kind = filter::join::right;
    } else if (join_type & JOIN_TYPE_LEFT) {
        kind = filter::join::left;
    }
    if (!is_conjunction(item)) {
        add_filter_to_tree(item, expr::JOIN, kind, c);
        return;
    }
    List_iterator_fast<Item> it(*static_cast<Item_cond*>(item)->argument_list());
    while (Item* conjunct = it++) add_filter_to_tree(conjunct, expr::JOIN, kind, c);
}

void tree::add_filter_to_tree(Item* item, expr::clause clause, filter::join join, const collection& c) {
    if (join == filter::join::right) throw operator_not_implemented("RIGHT JOIN", "Please use LEFT JOIN instead");
    const expr::const_pointer e = expr::make_expr(_session, item, _collection, this, clause);
    if (const optional<bool> truth = e->constant_truth(item)) {
        add_decided_filter(*e, *truth, join, c);
        return;
    }
    if (clause == expr::WHERE && e->is_join_condition()) {
        _filters.emplace_back(e, *this, filter::join::inner, c);
    } else if (clause == expr::JOIN && e->null_safe()) {
        // An inner join's condition holds where WHERE's would; an outer join's would have to
        // keep the unmatched rows, which a test after the join cannot.
        if (join != filter::join::inner) throw not_supported("<=> in a LEFT JOIN condition");
        _filters.emplace_back(e, *this, filter::join::none, collection());
    } else if (clause == expr::JOIN && !e->is_join_condition()) {
        throw not_supported("Specified join condition");
    } else {
        _filters.emplace_back(e, *this, join, c);
    }
    collect_atoms(e);
    process_fields(e, false);
}

void tree::preprocess_window_func(Item_window_func* window) {
    if (!window->window_spec) throw operator_not_implemented("WINDOW ALIASES", "");
    std::vector<group_key> keys;
    order_list_t order;
    Window_spec* definition = window->window_spec;
    process_group(definition->partition_list ? definition->partition_list->first : nullptr, keys, expr::WINDOW);
    process_order(definition->order_list ? definition->order_list->first : nullptr, order, expr::WINDOW);
}

void tree::get_group_keys(st_order* group_item, std::vector<group_key>& group_key_list, expr::clause clause) const {
    for (ORDER* entry = group_item; entry; entry = entry->next) {
        Item* item = *entry->item;
        // In a window an integer is a constant, as MariaDB reads it: it splits no partition.
        if (clause == expr::WINDOW && is_position(item)) continue;
        if (clause == expr::WINDOW) refuse_window_alias(item, "window partition by");
        expr::const_pointer e;
        if (is_position(item)) {
            e = position(_select_list, item, "group statement");
        } else {
            e = expr::make_expr(_session, item, _collection, this, clause);
        }
        if (clause == expr::GROUP) refuse_group_key(item, *e);
        group_key_list.push_back(group_key{e, e->is_fact_only()});
    }
}

void tree::get_order_list(st_order* order_item, order_list_t& order_list, expr::clause step) const {
    for (ORDER* entry = order_item; entry; entry = entry->next) {
        Item* item = *entry->item;
        const bool ascending = entry->direction == ORDER::ORDER_ASC;
        // In a window an integer is a constant, as MariaDB reads it: it orders nothing.
        if (step == expr::WINDOW && is_position(item)) continue;
        if (step == expr::WINDOW) refuse_window_alias(item, "window order by");
        if (is_position(item)) {
            order_list.emplace_back(position(master()._select_list, item, "order clause"), ascending);
        } else {
            order_list.emplace_back(expr::make_expr(_session, item, _collection, this, step), ascending);
        }
        // A UNION's rows hold its columns only, under their positions: a value computed from
        // them has no key to sort by.
        const expr& e = *order_list.back().first;
        if (is_union() && !e.is_field() && !e.test_clause(expr::SELECT)) {
            throw not_supported("ORDER BY " + item_text(item) + " over a UNION's columns");
        }
    }
}

void tree::refuse_group_key(Item* item, const expr& key) const {
    if (key.is_window())
        throw window_form_error(4015, "Window function is allowed only in SELECT list and ORDER BY clause");
    if (!expr_has_agg(key.shared_from_this())) return;
    // A column is never an aggregate: the key names a select-list item by its alias or position.
    if (is_position(item)) {
        for (const auto& listed : _select_list)
            if (listed.expression.get() == &key) throw wrong_group_field(listed.alias);
    }
    if (item->type() == Item::FIELD_ITEM || item->type() == Item::REF_ITEM)
        throw wrong_group_field(text(static_cast<Item_ident*>(item)->field_name));
    throw invalid_group_function();
}

void tree::refuse_window_alias(Item* item, const char* clause) const {
    if (item->type() != Item::FIELD_ITEM && item->type() != Item::REF_ITEM) return;
    auto* ident = static_cast<Item_ident*>(item);
    if (!text(ident->table_name).empty()) return;
    const std::string name = text(ident->field_name);
    if (_written_aliases.count(name) > 0 && !has_column(name)) throw unknown_column(name, clause);
}

expr::const_pointer tree::position(const select_list_t& list, Item* item, const std::string& clause) {
    // Compared as the full 64-bit value: GROUP BY 4294967297 is no alias of position 1.
    const longlong v = item->val_int();
    const bool in_range = item->unsigned_flag
                              ? static_cast<ulonglong>(v) >= 1 && static_cast<ulonglong>(v) <= list.size()
                              : v >= 1 && static_cast<ulonglong>(v) <= list.size();
    if (!in_range) throw unknown_column(position_text(item), clause);
    return list[static_cast<size_t>(v) - 1].expression;
}

}  // namespace tarnelsql::query
