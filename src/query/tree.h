#pragma once
// The query model of one SELECT, or of a query expression whose SELECTs are joined by UNION
// (the unit tree, with one member tree per SELECT). Built once by its constructor from the
// engine's parsed statement, then only read.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "query/collection.h"
#include "query/expr.h"
#include "query/filter.h"
#include "query/records.h"
#include "query/union_type.h"
#include "types.h"

struct LEX;
class st_select_lex;
class st_select_lex_unit;
struct st_order;
class Item;
class Item_window_func;
template <class T>
class List;

namespace tarnelsql {
class session;
namespace schema {
struct plain_collection;
}
}  // namespace tarnelsql

namespace tarnelsql::query {

// The columns `*` stands for in a catalogue table, in the order it shows them.
std::vector<std::string> star_columns(const schema::plain_collection& columns);

class tree {
public:
    using trees = std::vector<tree>;
    using collections_t = std::vector<collection>;
    using field_names_t = std::set<std::string, nocasecomp>;
    using fields = std::set<std::string>;
    using order_list_t = ::tarnelsql::query::order_list_t;
    using select_list_t = ::tarnelsql::query::select_list_t;

    // A SELECT tree; `statement` is the parsed statement the SELECT belongs to, null for the
    // tree of an IN, ALL or ANY subquery, whose `outer` tree is the one it is nested in (its
    // tables may qualify the subquery's columns).
    tree(session& session, st_select_lex* select_lex, const LEX* statement, const tree* outer = nullptr);
    // The unit tree of a statement: one member tree per SELECT.
    tree(session& session, st_select_lex_unit* unit, const LEX* statement);

    tree(tree&&) = default;
    tree(const tree&) = delete;
    tree& operator=(const tree&) = delete;
    tree& operator=(tree&&) = delete;

    session& get_session() const { return _session; }
    // The debug dump: collections, select list, filters, group keys, order list, limits, atoms.
    std::string to_string() const;

    // Shape and collections.
    bool has_out() const { return !_out_collection.empty(); }
    // The field an INSERT ... SELECT writes the item at `position` to.
    const std::string& out_field_name(const std::string& alias, std::size_t position) const {
        return _out_columns.empty() ? alias : _out_columns[position];
    }
    // The catalogue's type of the target field an INSERT ... SELECT writes at `position`.
    optional<bsoncxx::type> out_type(std::size_t position) const {
        return position < _out_types.size() ? _out_types[position] : std::nullopt;
    }
    bool is_union() const { return _trees.size() > 1; }
    // The columns of a * expansion leave the pipeline by position, as written items do, in
    // place of the documents' own fields: a DISTINCT compares the selected columns only, and
    // a UNION member's rows are read by position.
    bool star_by_position() const { return _distinct || _union_member; }
    const collection& fact() const { return _collection; }
    // The first member tree of a unit tree, else this tree: where aliases are looked up.
    const tree& master() const;
    select_list_t::const_iterator select_begin() const;
    select_list_t::const_iterator select_end() const;
    int num_collections() const { return 1 + static_cast<int>(_dimensions.size()); }
    // A SELECT without FROM: its names can be no column.
    bool reads_no_table() const { return _trees.empty() && _collection.empty(); }
    bool is_dimension(const collection& c) const;
    // The table is the derived table of FROM (always the fact), whose columns are its select
    // list: the catalogue's table of the same name describes none of them.
    bool is_derived_table(const collection& c) const { return _subquery_from && c == _collection; }
    bool is_outer_join() const;
    bool in_unwind(const std::string& field) const { return _fields_to_unwind.count(field) > 0; }
    // The field lies on or below an array path of the fact collection that is unwound.
    bool needs_unwind(const expr::const_pointer& field) const;

    // Select list and column lookups (aliases in master()'s select list).
    select_list_t::const_iterator find_in_select(const std::string& select) const;
    select_list_t::const_iterator ifind_in_select(const std::string& select) const;
    bool has_select(const std::string& select) const { return find_in_select(select) != select_end(); }
    bool ihas_select(const std::string& select) const { return ifind_in_select(select) != select_end(); }
    bool has_select_begins_with(const std::string& prefix) const;
    bool ihas_select_begins_with(const std::string& prefix) const;
    // The item of master()'s select list whose alias is `name`, case ignored; select_end() when
    // none is. Two items of that alias that are different expressions: ambiguous_column.
    select_list_t::const_iterator find_alias(const std::string& name, const std::string& clause) const;
    // The select-list item named by the column of `field` that is that very column, if any.
    select_list_t::const_iterator find_column_item(const expr& field) const;
    // Some table of FROM has the column, case ignored; a table the catalogue does not know has none.
    bool has_column(const std::string& name) const;
    // A GROUP BY key is the column of that name, case ignored.
    bool is_group_column(const std::string& name) const;
    // A GROUP BY key or a select-list item is the column of `field` (whatever its alias).
    bool groups_or_selects(const expr& field) const;
    // The fact or the dimension with this alias; otherwise, when `strict`, a collection with
    // an empty name, else the table `alias` in `db`. The database is not compared.
    collection get_collection_for_alias(const std::string& db, const std::string& alias, bool strict) const;
    // The fact and the dimensions whose catalogue columns hold the name, fact first.
    collections_t get_collections_for_field(const std::string& field_name) const;
    // What get_collections_for_field would answer, without copying the tables: how many
    // hold the name, and the first of them (nullptr for none).
    struct field_owners {
        std::size_t count = 0;
        const collection* first = nullptr;
        std::size_t first_position = 0;  // 0: the fact, then the dimensions
        // What catalogue_type(first_position, name) answers, found by the same lookup.
        optional<bsoncxx::type> first_type;
        // The first owner's spelling of the name (case ignored); nullptr where it is the name.
        const std::string* first_spelling = nullptr;
    };
    field_owners find_field_owners(const std::string& field_name) const;
    // The catalogue's type of a column of the table at `position`, answered from the columns
    // the tree keeps where the table stores no arrays (each plain path then is its stored
    // name); none for a derived table, an unknown table or column, or a table with arrays.
    optional<bsoncxx::type> catalogue_type(std::size_t position, const std::string& column) const;
    // The fact and the dimensions with a column whose dotted path begins with `head` + "."
    // (letter case ignored):
    // the tables where t.x can be the path "t.x" rather than the column x of a table t.
    collections_t get_collections_for_path(const std::string& head) const;
    // A subquery's column that none of its own tables holds, all known to the catalogue, and
    // a table of a SELECT it is nested in does.
    bool is_outer_column(const std::string& name) const;
    // The table's own spelling of a column name, letter case ignored: the catalogue's (a
    // derived table's: its select list's); nullptr when the table has no such column or the
    // catalogue does not know the table. Two columns differing only by case: ambiguous_column.
    const std::string* column_spelling(const collection& c, const std::string& name, const std::string& clause) const;
    // The table of this alias in this SELECT or in a SELECT it is nested in; empty for none.
    collection collection_in_scope(const std::string& alias) const;
    // A database qualifier (db.t.col) names the database of `c`, a table in scope: the
    // collection that stands for the mysql schema's tables is in "mysql".
    bool in_database(const collection& c, const std::string& qualifier) const;
    // The stored spelling of a field name met before, else `name`.
    std::string get_field_name(const std::string& name) const;
    // Index of the very node in master()'s select list; unknown_column(field, clause) if absent.
    int get_field_count(const expr::const_pointer& expr, const std::string& clause) const;

    // Grouping, ordering, aggregates. Positions (GROUP BY 2) count in the select list.
    bool expr_has_agg(const expr::const_pointer& expr) const;
    // The condition is tested on groups: it reads an aggregate, is a HAVING decided false, or
    // is a HAVING of a grouping that reads a column outside the group keys.
    bool tests_groups(const expr::const_pointer& condition) const;
    // The SELECT groups its rows: GROUP BY, or an aggregate in any clause.
    bool groups() const { return !_group_key_list.empty() || _atoms_has_agg; }
    void get_group_keys(st_order* group_item, std::vector<group_key>& group_key_list, expr::clause clause) const;
    void process_group(st_order* group_item, std::vector<group_key>& group_key_list, expr::clause clause);
    void get_order_list(st_order* order_item, order_list_t& order_list, expr::clause step) const;
    void process_order(st_order* order_item, order_list_t& order_list, expr::clause step);
    // Index of the first select-list item that is or holds a window function; size if none.
    int get_window_position() const;

    session& _session;
    trees _trees;
    collection _collection;
    std::string _out_collection;
    // The fields an INSERT ... SELECT fills, by position; empty: the select list's own names.
    std::vector<std::string> _out_columns;
    // The catalogue's type of each of those fields; none where the catalogue does not say.
    std::vector<optional<bsoncxx::type>> _out_types;
    std::shared_ptr<tree> _subquery_from;
    std::string _subquery_from_alias;
    collections_t _dimensions;
    bool _distinct = false;
    // A SELECT of a UNION.
    bool _union_member = false;
    // A UNION member: the type of each of the union's columns, which its values are given.
    std::vector<union_column> _union_types;
    // Keyed by the expression's identity key (expr::key()): two different expressions
    // whose canonical names print alike get two atoms. The key is viewed in the atom's own
    // node, which the atom keeps alive and which never changes once built.
    std::map<std::string_view, atom> _atoms;
    select_list_t _select_list;
    field_names_t _field_names;
    filters _filters;
    std::vector<group_key> _group_key_list;
    fields _fields_to_unwind;
    order_list_t _order_list;
    bool _atoms_has_agg = false;
    // LIMIT and OFFSET as the engine reads them: unsigned 64-bit.
    optional<std::uint64_t> _limit;
    optional<std::uint64_t> _skip;
    mutable bool has_window = false;
    // The tree this subquery's tree is nested in; set only while the tree is built.
    const tree* _outer = nullptr;

    // Where `*` over mysql.user stands in the select list, which leaves its columns out: the
    // schema is never read.
    optional<std::size_t> mysql_star_at() const { return _mysql_star_at; }

private:
    // The SELECT reads the mysql schema, whose tables the catalogue does not hold and the
    // gateway answers with no rows: its * stands for no column.
    bool _mysql_schema = false;
    std::string _mysql_table;  // the table of the mysql schema the SELECT names
    // The names of FROM's tables there: each qualifies a column of the one collection read.
    std::vector<std::string> _mysql_aliases;
    optional<std::size_t> _mysql_star_at;
    // The names the select list gives its items with AS, known before the items are built:
    // a window's PARTITION BY and ORDER BY read columns only, and refuse these names.
    field_names_t _written_aliases;

    // The catalogue's columns of each table asked about while the tree is built (nullptr: a
    // table it does not know), so that each name lookup walks the tables without finding them
    // in the catalogue again. Kept by the table's position (0: the fact, then the dimensions,
    // which only grow), and forgotten whenever the fact changes. Emptied once the tree is
    // built: the catalogue may be refilled later.
    struct known_columns {
        bool looked_up = false;
        const schema::plain_collection* columns = nullptr;
    };
    mutable std::vector<known_columns> _known_columns;
    // The fact (position 0) or a dimension (position 1 on).
    std::size_t table_count() const { return 1 + _dimensions.size(); }
    const collection& table_at(std::size_t position) const {
        return position == 0 ? _collection : _dimensions[position - 1];
    }
    const schema::plain_collection* catalogue_columns(std::size_t position) const {
        if (position < _known_columns.size() && _known_columns[position].looked_up)
            return _known_columns[position].columns;
        return look_up_columns(position);
    }
    // Asks the catalogue, once, for the table at `position`.
    const schema::plain_collection* look_up_columns(std::size_t position) const;
    // The table at `position` has the column; unknown_table for a table the catalogue does not know.
    bool holds_field(std::size_t position, const std::string& field_name) const;

    // `e` reads, outside aggregates, a column that is no group key and is not within one.
    bool reads_ungrouped_column(const expr& e) const;
    // Classifies the HAVING filters again once every clause is read: an aggregate of a later
    // conjunct or of ORDER BY makes the SELECT a grouping.
    void settle_having_filters();

    // Construction steps that read the engine's parse tree (tree_engine.cpp).
    void refuse_unsupported(st_select_lex* select_lex) const;
    void process_from(st_select_lex* select_lex, const LEX* statement);
    // FROM of a SELECT on the mysql schema: its aliases and its inner joins' conditions.
    void process_mysql_from(st_select_lex* select_lex);
    void process_options(st_select_lex* select_lex);
    void process_limit(st_select_lex* select_lex);
    void process_select_list(List<Item>& item_list);
    void process_where(Item* where);
    void process_having(Item* having);
    void process_conjuncts(Item* condition, expr::clause clause);
    void add_filter_to_tree(Item* item, expr::clause clause, filter::join join, const collection& c);
    // A conjunct whose truth is known before any row is read.
    void add_decided_filter(const expr& e, bool truth, filter::join join, const collection& c);
    void add_join_filter(Item* item, unsigned int join_type, const collection& c);
    void preprocess_window_func(Item_window_func* window);
    // A GROUP BY key that is or holds a window function or an aggregate: MySQL's own errors.
    void refuse_group_key(Item* item, const expr& key) const;
    // A window key that names a select-list alias and no column: unknown_column, as in MySQL.
    void refuse_window_alias(Item* item, const char* clause) const;
    // The node at a 1-based position of `list`, or unknown_column(position, clause word).
    static expr::const_pointer position(const select_list_t& list, Item* item, const std::string& clause);

    // Engine-free steps (tree.cpp, select_list.cpp).
    void process_insert_select(const std::string& collection_name);
    // The target's fields of an INSERT ... SELECT, one per item of `list`: the statement's
    // column list, else the catalogue's columns of the target; ERROR 1136 for another count.
    void process_insert_columns(const LEX& statement, const select_list_t& list);
    // The unit tree of an INSERT ... SELECT with UNION writes the target; its members do not.
    void process_union_insert(const std::string& collection_name);
    void set_collection(const collection& c);
    void expand_star(const collection& c);
    void finish_select_list();
    void collect_atoms(const expr::const_pointer& expr);
    void merge_atom(const expr::const_pointer& node);
    void process_fields(const expr::const_pointer& expr, bool unwind);
    void add_field_to_unwind(const expr& field);
};

}  // namespace tarnelsql::query
