#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "item_cmpfunc.h"
#include "item_func.h"
#include "item_subselect.h"
#include "item_sum.h"
#include "item_windowfunc.h"
#include "sql_class.h"
#include "sql_lex.h"
#include "sql_window.h"

#include "check.h"
#include "exception.h"
#include "mysql/engine_text.h"
#include "query/aggregate_forms.h"
#include "query/expr.h"
#include "query/nesting.h"
#include "query/tree.h"
#include "query/window_forms.h"
#include "session.h"
#include "utils/secret_mask.h"
#include "utils/text.h"

// Expression nodes from the engine's parsed items: literals, columns, conditions,
// subqueries, aggregates and window functions. Function items are in
// expr_functions_engine.cpp.

namespace tarnelsql::query {

namespace {

using tarnelsql::mysql::text;

bool has_name(const Item* item) { return item->name.str && item->name.length > 0; }

// A subquery's name that only an enclosing SELECT's table holds is MySQL's correlated
// reference, which the subquery's description cannot carry.
void refuse_outer_column(const tree* t, const std::string& column) {
    if (t->is_outer_column(column)) throw not_supported("Outer column `" + column + "` in an IN subquery");
}

// The statement text of an item, as the engine prints it, passwords hidden.
std::string item_text(Item* item) {
    StringBuffer<256> buffer;
    item->print(&buffer, QT_ORDINARY);
    return utils::mask_passwords(std::string_view(buffer.ptr(), buffer.length()));
}

// COUNT(*) counts over an unnamed integer constant that stands for the star.
bool is_star_placeholder(Item* item) {
    return item->type() == Item::CONST_ITEM && dynamic_cast<Item_int*>(item) && !has_name(item) && item->val_int() == 0;
}

thread_local int nesting = 0;
thread_local std::size_t text_bytes = 0;

// A string literal's whole text (NUL bytes included) in UTF-8, converted from the character set
// the literal is written in; text that is not valid in it, or not UTF-8 after, is refused.
std::string utf8_text(const String& literal) {
    CHARSET_INFO* from = literal.charset();
    const auto well_formed = [](CHARSET_INFO* cs, const String& s) {
        return Well_formed_prefix(cs, s.ptr(), s.length()).length() == s.length();
    };
    const auto refuse = [](CHARSET_INFO* cs) {
        return not_supported("String literal that is not valid " + text(cs->cs_name) + " text");
    };
    String converted;
    uint errors = 0;
    CHARSET_INFO* utf8 = &my_charset_utf8mb4_bin;
    if (!well_formed(from, literal) || converted.copy(literal.ptr(), literal.length(), from, utf8, &errors) || errors)
        throw refuse(from);
    // A binary literal is copied as it is. The engine's own test lets encoded surrogates pass.
    if (!utils::is_utf8(std::string_view(converted.ptr(), converted.length()))) throw refuse(utf8);
    return std::string(converted.ptr(), converted.length());
}

}  // namespace

void spend_text_budget(std::size_t bytes) {
    if (nesting == 0) return;  // a node made outside any expression being built
    text_bytes += bytes;
    if (text_bytes > max_text_bytes)
        throw not_supported("Expressions whose texts together exceed " + std::to_string(max_text_bytes >> 20) + " MiB");
}

nesting_guard::nesting_guard(int levels) : _levels(levels) {
    if (nesting == 0) text_bytes = 0;
    if (nesting + levels > max_nesting)
        throw not_supported("Expressions nested more than " + std::to_string(max_nesting) + " levels deep");
    nesting += levels;
}

nesting_guard::~nesting_guard() { nesting -= _levels; }

expr::const_pointer expr::make_expr(session& session, Item* item, const collection& collection, const tree* tree,
                                    clause in_clause) {
    const nesting_guard guard;
    if (in_clause == SELECT || !tree || (item->type() != Item::FIELD_ITEM && item->type() != Item::REF_ITEM))
        return std::make_shared<expr>(session, item, collection, tree, in_clause);
    const auto reuse = [in_clause](const select_list_t::const_iterator& found) {
        found->expression->set_clause(in_clause);
        return found->expression;
    };
    // Names resolve as MySQL resolves them: ORDER BY reads a select-list alias before a column of
    // FROM; HAVING too, unless GROUP BY names that column; the other clauses read a column before
    // an alias (WHERE sees an alias only where no column has its name), and a window none. A
    // name with a table qualifier is always a column.
    auto* ident = static_cast<Item_ident*>(item);
    const std::string name = text(ident->field_name);
    const bool alias_first = in_clause == ORDER || (in_clause == HAVING && !tree->is_group_column(name));
    // A window reads columns only (the tree refuses a name that is only an alias there).
    if (in_clause != WINDOW && text(ident->table_name).empty() && (alias_first || !tree->has_column(name))) {
        const auto found = tree->find_alias(name, to_string(in_clause));
        if (found != tree->select_end()) return reuse(found);
    }
    auto node = std::make_shared<expr>(session, item, collection, tree, in_clause);
    // The select-list item of this very column stands for it, so its clauses meet on one node.
    const auto same = node->is_field() ? tree->find_column_item(*node) : tree->select_end();
    if (same != tree->select_end()) return reuse(same);
    // The engine reads a column of HAVING outside an aggregate (a reference, not a field item)
    // from GROUP BY or the select list only, as MySQL does.
    if (in_clause == HAVING && item->type() == Item::REF_ITEM && node->is_field() && !tree->groups_or_selects(*node)) {
        const std::string table = text(ident->table_name);
        throw unknown_column(table.empty() ? name : table + "." + name, to_string(in_clause));
    }
    return node;
}

expr::expr(session& session, Item* item, const collection& collection, const tree* tree, clause in_clause)
    : _session(session), _collection(collection) {
    if (has_name(item)) _name = text(item->name);
    _clauses.set(in_clause);
    switch (item->type()) {
        case Item::FIELD_ITEM:
            _type = type::FIELD;
            resolve_column(item, tree, in_clause);
            take_information_schema_constant();
            break;
        case Item::REF_ITEM:
            _type = type::REF;
            resolve_column(item, tree, in_clause);
            break;
        case Item::NULL_ITEM:
            _type = type::NNULL;
            _collection = {};
            _bson = bsoncxx::types::value(bsoncxx::types::b_null{});
            break;
        case Item::CONST_ITEM:
            construct_literal(item);
            if (_type != type::FUNC_UNKNOWN) break;
            construct_non_literal(item, tree, in_clause);
            break;
        default:
            construct_non_literal(item, tree, in_clause);
            determine_const_value();
            fold_exact_arithmetic(item);
            fold_date_text_arithmetic(item);
            break;
    }
    // A refusal names what was written, never the alias it was given.
    const bool unknown = _type == type::FUNC_UNKNOWN || _type == type::COND_UNKNOWN;
    if ((unknown && (!has_name(item) || item->is_explicit_name())) || (_type == type::FUNC_WINDOW && !has_name(item)))
        _name = item_text(item);
    set_result_type();
    set_fact_only(tree);
    if (in_clause == WHERE && is_join_condition()) {
        reset_clause();
        set_clause(JOIN);
    }
    make_names();
    spend_text_budget(_repr.size() + _key.size());
}

// The engine gives every literal one item type; the literal's class tells them apart.
void expr::construct_literal(Item* item) {
    _type = type::FUNC_UNKNOWN;
    // The engine's integer, text and hexadecimal literal classes are disjoint, so the order of
    // the casts does not change the answer; a failed cast walks the whole class tree, so an
    // integer is tried only where the literal compares as one, and a text before a hexadecimal.
    if (item->cmp_type() == INT_RESULT && dynamic_cast<Item_int*>(item)) {
        _collection = {};
        construct_int(item);
        return;
    }
    if (dynamic_cast<Item_string*>(item)) {
        _collection = {};
        _type = type::STRING;
        String buffer;
        String* s = item->val_str(&buffer);
        set_bson(s ? utf8_text(*s) : std::string());
        return;
    }
    if (dynamic_cast<Item_hex_constant*>(item)) return;  // X'41', 0x41, b'1': no literal kind
    _collection = {};
    if (dynamic_cast<Item_float*>(item) || dynamic_cast<Item_decimal*>(item)) {
        _type = type::DOUBLE;
        double v = item->val_real();
        _value = std::to_string(v);
        set_bson(v);
        // 0.50 is an exact DECIMAL of two decimals in MySQL; 1e3 a double.
        if (dynamic_cast<Item_decimal*>(item)) _decimal_scale = item->decimals;
    }
}

void expr::construct_int(Item* item) {
    // TRUE and FALSE are the engine's boolean literals, whatever alias names them.
    if (item->is_bool_literal()) {
        _type = type::BOOL;
        set_bson(item->val_int() == 1);
        return;
    }
    long long v = item->val_int();
    if (item->unsigned_flag && v < 0) {
        // An unsigned literal beyond the signed range would read as a negative number.
        _type = type::DOUBLE;
        double d = item->val_real();
        _value = std::to_string(d);
        set_bson(d);
        return;
    }
    _type = type::INT;
    // The engine drops the written text of a literal it folded (INTERVAL -2 DAY): name it by value.
    if (_name == "???") _name = std::to_string(v);
    set_bson(static_cast<long>(v));
}

void expr::resolve_column(Item* item, const tree* tree, clause in_clause) {
    auto* ident = static_cast<Item_ident*>(item);
    std::string column = text(ident->field_name);
    _value = "$" + column;
    std::string qualifier = text(ident->table_name);
    if (!tree) {
        _collection = {};
        return;
    }
    // Column names ignore letter case: the field is read under the table's own spelling.
    const std::string* spelled = nullptr;
    if (!qualifier.empty()) {
        resolve_qualified(text(ident->db_name), qualifier, column, tree, in_clause);
        spelled = tree->column_spelling(_collection, _value.substr(1), to_string(in_clause));
    } else if (tree->num_collections() < 2) {
        // Without FROM (and no outer SELECT to lend its tables) a name is no column.
        if (tree->reads_no_table() && !tree->_outer) throw unknown_column(column, to_string(in_clause));
        refuse_outer_column(tree, column);
        _collection = tree->fact();
        spelled = tree->column_spelling(_collection, column, to_string(in_clause));
    } else {
        const auto owners = tree->find_field_owners(column);
        if (owners.count > 1) throw ambiguous_column(column, to_string(in_clause));
        if (owners.count == 0) {
            refuse_outer_column(tree, column);
            throw unknown_column(column, to_string(in_clause));
        }
        _collection = *owners.first;
        spelled = owners.first_spelling;
        // The table the tree just asked knows the column's type: no second catalogue search.
        if (owners.first_type) _result_type = *owners.first_type;
    }
    if (spelled && _value.compare(1, std::string::npos, *spelled) != 0) _value = "$" + *spelled;
    if (!_collection.alias.empty() && _collection.alias == tree->_subquery_from_alias) {
        QL_CHECK(tree->_subquery_from, "missing subquery tree");
        const auto& derived = *tree->_subquery_from;
        column = _value.substr(1);
        auto found = derived.find_in_select(column);
        if (found == derived.select_end()) throw unknown_column(column, to_string(in_clause));
        // The derived table's pipeline keeps its dates as dates, DATE() included.
        const expr& derived_item = *found->expression;
        _result_type = derived_item.date_valued() ? bsoncxx::type::k_date : derived_item.get_result_type();
        _day_only = derived_item.is_day_only();
        // The digits of a second its values show are the derived item's (a constant's too).
        if (_result_type == bsoncxx::type::k_date) _fraction_digits = derived_item.date_scale();
    }
}

// t.x is the column x of the table t of this SELECT or of one it is nested in; otherwise the
// column path "t.x" (d.t.x the path "d.t.x"): in a join, of the one table that has that whole
// path, as the quoted `t.x` is; with one table, of that table when one of its paths begins with
// t, as an unqualified column the catalogue does not know is. Anything else names no column.
void expr::resolve_qualified(const std::string& db_qualifier, const std::string& qualifier, const std::string& column,
                             const tree* tree, clause in_clause) {
    const std::string db = db_qualifier.empty() ? _session.database_name() : db_qualifier;
    const std::string written = (db_qualifier.empty() ? "" : db_qualifier + ".") + qualifier + "." + column;
    const collection in_scope = tree->collection_in_scope(qualifier);
    if (!in_scope.empty()) {
        // The table of that alias lives in another database than the one written.
        if (!db_qualifier.empty() && !tree->in_database(in_scope, db_qualifier))
            throw unknown_column(written, to_string(in_clause));
        _collection = tree->get_collection_for_alias(db, qualifier, false);
        return;
    }
    const auto owners = tree->num_collections() < 2
                            ? tree->get_collections_for_path(db_qualifier.empty() ? qualifier : db_qualifier)
                            : tree->get_collections_for_field(written);
    if (owners.size() > 1) throw ambiguous_column(written, to_string(in_clause));
    if (owners.empty()) throw unknown_column(written, to_string(in_clause));
    _collection = owners.front();
    _value = "$" + written;
}

void expr::construct_non_literal(Item* item, const tree* tree, clause in_clause) {
    switch (item->type()) {
        case Item::FUNC_ITEM: construct_func(static_cast<Item_func*>(item), tree, in_clause); break;
        case Item::SUM_FUNC_ITEM: construct_sum_func(static_cast<Item_sum*>(item), tree, in_clause); break;
        case Item::WINDOW_FUNC_ITEM:
            construct_window_spec(static_cast<Item_window_func*>(item), tree, in_clause);
            break;
        case Item::COND_ITEM: construct_cond(static_cast<Item_cond*>(item), tree, in_clause); break;
        case Item::SUBSELECT_ITEM: construct_subselect(static_cast<Item_subselect*>(item), tree, in_clause); break;
        default: _type = type::FUNC_UNKNOWN; break;
    }
    merge_argument_collections();
}

void expr::construct_cond(Item_cond* item, const tree* tree, clause in_clause) {
    switch (item->functype()) {
        case Item_func::COND_AND_FUNC: _type = type::COND_AND; break;
        case Item_func::COND_OR_FUNC: _type = type::COND_OR; break;
        default:
            _type = type::COND_UNKNOWN;
            _detail = text(item->func_name_cstring());
            break;
    }
    _args.reserve(item->argument_list()->elements);
    List_iterator_fast<Item> it(*item->argument_list());
    while (Item* condition = it++) _args.push_back(make_expr(_session, condition, _collection, tree, in_clause));
}

void expr::construct_subselect(Item_subselect* item, const tree* tree, clause in_clause) {
    auto kind = item->substype();
    if (kind != Item_subselect::IN_SUBS && kind != Item_subselect::ALL_SUBS && kind != Item_subselect::ANY_SUBS)
        throw operator_not_implemented("SUBSELECT", "");
    _type = type::SUBSELECT;
    _name = "this will go away";
    _value = "subselect";
    st_select_lex* select = item->get_select_lex();
    // The subquery's description names one collection: the UNION's other members would be lost.
    if (select->next_select()) throw not_supported("UNION in an IN subquery");
    // The subquery's place in the statement tells two subqueries apart in the key.
    _detail = "select#" + std::to_string(select->select_number);
    _subselect = std::make_shared<::tarnelsql::query::tree>(_session, select, nullptr, tree);
    Item* left = static_cast<Item_in_subselect*>(item)->left_exp();
    _args.push_back(make_expr(_session, left, _collection, tree, in_clause));
}

void expr::gather_arguments(const tree* tree, clause in_clause, Item** args, unsigned count) {
    _args.reserve(_args.size() + count);
    for (unsigned i = 0; i < count; ++i) _args.push_back(make_expr(_session, args[i], _collection, tree, in_clause));
}

expr::type expr::item_sum_type_to_type(Item_sum* item) {
    switch (item->sum_func()) {
        case Item_sum::COUNT_FUNC: return type::AGG_COUNT;
        case Item_sum::COUNT_DISTINCT_FUNC: return type::AGG_COUNT_DISTINCT;
        case Item_sum::SUM_FUNC: return type::AGG_SUM;
        case Item_sum::AVG_FUNC: return type::AGG_AVG;
        case Item_sum::MIN_FUNC: return type::AGG_MIN;
        case Item_sum::MAX_FUNC: return type::AGG_MAX;
        case Item_sum::STD_FUNC:
            return static_cast<Item_sum_variance*>(item)->sample ? type::AGG_STD_SAMP : type::AGG_STD;
        case Item_sum::VARIANCE_FUNC:
            return static_cast<Item_sum_variance*>(item)->sample ? type::AGG_VARIANCE_SAMP : type::AGG_VARIANCE;
        case Item_sum::GROUP_CONCAT_FUNC: return type::AGG_GROUP_CONCAT;
        case Item_sum::ROW_NUMBER_FUNC: return type::AGG_ROW_NUMBER;
        case Item_sum::RANK_FUNC: return type::AGG_RANK;
        case Item_sum::DENSE_RANK_FUNC: return type::AGG_DENSE_RANK;
        case Item_sum::PERCENT_RANK_FUNC: return type::AGG_PERCENT_RANK;
        case Item_sum::CUME_DIST_FUNC: return type::AGG_CUME_DIST;
        case Item_sum::NTILE_FUNC: return type::AGG_NTILE;
        default: return type::FUNC_UNKNOWN;
    }
}

void expr::construct_sum_func(Item_sum* item, const tree* tree, clause in_clause) {
    check_aggregate_form(item);
    _type = item_sum_type_to_type(item);
    if (_type == type::FUNC_UNKNOWN) _detail = text(item->func_name_cstring());
    _args.reserve(item->get_arg_count());
    for (unsigned i = 0; i < item->get_arg_count(); ++i) {
        Item* arg = item->get_arg(i);
        const_pointer node = make_expr(_session, arg, _collection, tree, in_clause);
        if (is_star_placeholder(arg)) {
            auto star = std::make_shared<expr>(*node);
            star->_type = type::ASTERISK;
            star->_value = "*";
            star->make_names();
            node = star;
        }
        _args.push_back(node);
    }
}

void expr::construct_window_spec(Item_window_func* item, const tree* tree, clause in_clause) {
    _type = type::FUNC_WINDOW;
    if (tree) {
        if (tree->has_window) throw syntax_error("At most 1 window function supported.");
        tree->has_window = true;
    }
    Window_spec* window = item->window_spec;
    // A named window, bare or refined, is not looked up: its keys would be lost.
    if (!window || window->window_reference()) throw operator_not_implemented("WINDOW ALIASES", "");
    check_window_form(item);
    if (Window_frame* frame = window->window_frame) {
        if (frame->exclusion != Window_frame::EXCL_NONE) throw not_supported("Window frame EXCLUDE");
        if (frame->bottom_bound) _window_spec._bottom_bound.update(tree, frame->bottom_bound);
        if (frame->top_bound) _window_spec._top_bound.update(tree, frame->top_bound);
        _window_spec._range = frame->units == Window_frame::UNITS_RANGE;
    }
    if (tree) {
        if (window->partition_list && window->partition_list->first)
            tree->get_group_keys(window->partition_list->first, _window_spec._key_list, WINDOW);
        if (window->order_list && window->order_list->first)
            tree->get_order_list(window->order_list->first, _window_spec._order_list, WINDOW);
    }
    gather_arguments(tree, in_clause, item->arguments(), item->argument_count());
    QL_CHECK(_args.size() == 1, "Expecting at most one argument, exactly 1 window function.");
    // COUNT(*) OVER () beside COUNT(*) of a grouping are two values: the window's runs over
    // the groups, the other over each group's rows. Their keys tell them apart.
    if (_args.back()->is_type_agg()) {
        auto over = std::make_shared<expr>(*_args.back());
        over->_detail = "over";
        over->make_names();
        _args.back() = over;
    }
    _window_spec._window_function_type = _args.back()->get_type();
}

void expr::bound::update(const tree* tree, Window_frame_bound* engine_bound) {
    switch (engine_bound->precedence_type) {
        case Window_frame_bound::PRECEDING: _pred = ENPRED_PRECEDING; break;
        case Window_frame_bound::CURRENT: _pred = ENPRED_CURRENT; break;
        case Window_frame_bound::FOLLOWING: _pred = ENPRED_FOLLOWING; break;
    }
    if (engine_bound->offset && tree)
        _offset = make_expr(tree->get_session(), engine_bound->offset, tree->fact(), tree, SELECT);
}

void expr::construct_var(Item_func* item, const optional<bsoncxx::types::value>& value) {
    _type = type::FUNC_USERVAR;
    if (value) {
        // The session's value stands where the variable is read, as the literal of its type does.
        construct_value(*value);
        return;
    }
    THD* thd = current_thd;
    if (!thd || item->fix_length_and_dec(thd)) return;
    switch (item->result_type()) {
        case STRING_RESULT:
        case ROW_RESULT:
        case TIME_RESULT: {
            String buffer;
            String* s = item->val_str(&buffer);
            if (!s || item->null_value) {
                construct_value(bsoncxx::types::value(bsoncxx::types::b_null{}));
                return;
            }
            set_bson(std::string(s->ptr(), s->length()));
            break;
        }
        case REAL_RESULT:
        case DECIMAL_RESULT: set_bson(item->val_real()); break;
        case INT_RESULT: set_bson(static_cast<long>(item->val_int())); break;
        default: break;
    }
    _result_type = _result_type_map.at(static_cast<int>(item->result_type()));
}

void expr::construct_value(const bsoncxx::types::value& value) {
    _collection = {};
    switch (value.type()) {
        case bsoncxx::type::k_null:
            _type = type::NNULL;
            _bson = value;
            return;
        case bsoncxx::type::k_int64:
            _type = type::INT;
            _value = std::to_string(value.get_int64().value);
            set_bson(static_cast<long>(value.get_int64().value));
            return;
        case bsoncxx::type::k_double:
            _type = type::DOUBLE;
            _value = std::to_string(value.get_double().value);
            set_bson(value.get_double().value);
            return;
        case bsoncxx::type::k_utf8:
            _type = type::STRING;
            set_bson(std::string(value.get_utf8().value));
            return;
        default:
            _bson = value;
            _result_type = value.type();
            return;
    }
}

}  // namespace tarnelsql::query
