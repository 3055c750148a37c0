// Expression node basics: static tables, plain constructors, copies and the finishing steps
// every constructor shares.
#include "query/expr.h"

#include "query/tree.h"
#include "schema/schema.h"

namespace tarnelsql::query {

// Indexed by the engine's Item_result: STRING, REAL, INT, ROW, DECIMAL, TIME.
const expr::result_type_map_t expr::_result_type_map = {
    {0, bsoncxx::type::k_utf8},     {1, bsoncxx::type::k_double}, {2, bsoncxx::type::k_int64},
    {3, bsoncxx::type::k_document}, {4, bsoncxx::type::k_double}, {5, bsoncxx::type::k_date},
};

const std::map<expr::clause, std::string> expr::_clause_map = {
    {SELECT, "field list"},    {JOIN, "join clause"},   {WHERE, "where clause"},   {GROUP, "group statement"},
    {HAVING, "having clause"}, {ORDER, "order clause"}, {WINDOW, "window clause"}, {NUM_CLAUSES, "unknown clause"},
};

std::string expr::window_spec::get_frame_name() const { return _range ? "$range" : "$rows"; }

// By canonical name, and expressions that only print alike by their key.
bool expr::cmp_expr::operator()(const const_pointer& a, const const_pointer& b) const {
    // Ordering by name alone would make a set treat two different expressions that print alike as
    // one and drop the second.
    const int by_name = a->repr().compare(b->repr());
    if (by_name != 0) return by_name < 0;
    return a->key() < b->key();
}

std::string expr::to_string(clause c) {
    // A value without an entry gets the same text as NUM_CLAUSES.
    auto it = _clause_map.find(c);
    return it == _clause_map.end() ? "unknown clause" : it->second;
}

expr::expr(session& session, collection collection, const tree* tree, std::string name)
    : _session(session), _collection(std::move(collection)), _type(type::FIELD), _name(std::move(name)) {
    // For the name "a" the value is "$a". The next steps depend on their order: the constant
    // lookup reads this value and may change the collection and type, so it runs before
    // set_fact_only compares the collection and before finish() derives the result type.
    _value = "$" + _name;
    _clauses.set(SELECT);
    take_information_schema_constant();
    set_fact_only(tree);
    finish();
}

void expr::take_information_schema_constant() {
    // substr(1) drops the leading "$". On null the node stays a field; otherwise it becomes a
    // string constant that belongs to no table.
    const char* constant = schema::information_schema_constant(_collection, _value.substr(1));
    if (!constant) return;
    _collection = {};
    _type = type::STRING;
    set_bson(std::string(constant));
}

// A constant names no table, so it never ties a condition to one.
expr::expr(session& session, collection, int value) : _session(session), _type(type::INT) {
    // The value 5 gets the name and value text "5" and a 64-bit BSON integer, the type that
    // _result_type_map gives for INT.
    _name = std::to_string(value);
    _value = _name;
    _bson = bsoncxx::types::value(bsoncxx::types::b_int64{value});
    _clauses.set(SELECT);
    finish();
}

expr::expr(session& session, collection, null) : _session(session), _type(type::NNULL) {
    _name = "NULL";
    _value = "NULL";
    _bson = bsoncxx::types::value(bsoncxx::types::b_null{});
    _clauses.set(SELECT);
    finish();
}

expr::expr(session& session, collection, bool value) : _session(session), _type(type::BOOL) {
    _name = value ? "TRUE" : "FALSE";
    _bson = bsoncxx::types::value(bsoncxx::types::b_bool{value});
    _clauses.set(SELECT);
    finish();
}

// Takes over the clauses of `node` but not its collection, so the constant names no table.
expr::expr(const expr& node, bool value) : _session(node._session), _type(type::BOOL) {
    _name = value ? "TRUE" : "FALSE";
    _bson = bsoncxx::types::value(bsoncxx::types::b_bool{value});
    _clauses = node._clauses;
    finish();
}

// The shared_from_this base starts fresh, because the copy is not owned by the pointers that own
// `other`. The fields are listed by hand: one added to the class must be added here too, or copies
// get its default. Arguments are copied as pointers, so both nodes refer to the same ones.
expr::expr(const expr& other)
    : std::enable_shared_from_this<expr>(),
      _session(other._session),
      _collection(other._collection),
      _is_fact_only(other._is_fact_only),
      _type(other._type),
      _clauses(other._clauses),
      _name(other._name),
      _value(other._value),
      _repr(other._repr),
      _dotted(other._dotted),
      _key(other._key),
      _plain_size(other._plain_size),
      _field_name(other._field_name),
      _detail(other._detail),
      _bson(other._bson),
      _subselect(other._subselect),
      _args(other._args),
      _first_expr_num(other._first_expr_num),
      _else_expr_num(other._else_expr_num),
      _when_count(other._when_count),
      _decimal_limit(other._decimal_limit),
      _decimal_scale(other._decimal_scale),
      _decimal_precision(other._decimal_precision),
      _fraction_digits(other._fraction_digits),
      _result_type(other._result_type),
      _day_only(other._day_only) {}

// The copied names describe the old arguments, so they are made again once the new type and
// arguments are in place. finish() is not used: the result type stays that of `node`.
expr::expr(const expr& node, type t, const exprs& args) : expr(node) {
    _type = t;
    _args = args;
    determine_const_value();
    make_names();
}

optional<int> expr::case_first_expr_index() const {
    // Unset and -1 both mean that the CASE has no such part. Index 0 is a real position, so test
    // the optional itself, not the number in it.
    if (!_first_expr_num || *_first_expr_num == -1) return {};
    return _first_expr_num;
}

optional<int> expr::case_else_expr_index() const {
    if (!_else_expr_num || *_else_expr_num == -1) return {};
    return _else_expr_num;
}

// Several tables give false and no table gives true, so a constant counts as fact-only. With one
// table the answer depends on the tree's fact table, and without a tree it is false.
void expr::set_fact_only(const tree* tree) {
    const collection* only = nullptr;
    if (!reads_one_table_at_most(only))
        _is_fact_only = false;
    else if (only == nullptr)
        _is_fact_only = true;
    else
        _is_fact_only = tree && _collection == tree->fact();
}

// A node belongs to the one table its arguments name; none, or several, give no table.
void expr::merge_argument_collections() {
    // Arguments t1.a, 5 and t1.b give t1, because the constant is skipped; t1.a and t2.b give no
    // table. The comparison includes the alias, so one table joined to itself under two aliases
    // counts as two.
    const collection* common = nullptr;
    for (const auto& arg : _args) {
        const collection& c = arg->_collection;
        if (c.empty()) continue;
        if (!common) {
            common = &c;
        } else if (*common != c) {
            _collection = collection();
            return;
        }
    }
    // Also overwrites a collection set earlier: when no argument names a table, the node ends with
    // none.
    _collection = common ? *common : collection();
}

// Belongs at the end of a constructor, when type, name and value are final.
void expr::finish() {
    set_result_type();
    make_names();
}

}  // namespace tarnelsql::query
