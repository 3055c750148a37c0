#pragma once
// One expression of the query model: a select-list item, a condition, a group or order
// key, a window function or one of their arguments. Built once from the engine's parsed
// item (or by a plain constructor) and immutable afterwards, apart from its clause bits.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bsoncxx/types.h"
#include "bsoncxx/value.h"
#include "query/collection.h"
#include "query/records.h"
#include "types.h"

class Item;
class Item_func;
class Item_cond;
class Item_subselect;
class Item_sum;
class Item_window_func;
class Item_date_add_interval;
class Window_frame_bound;

namespace tarnelsql {

class session;
class projected;

namespace query {

class tree;

// How a kind reads an argument as a number (expr_kinds.h).
enum class number_arg : unsigned char;

// Tag that selects the constructor of the NULL constant.
struct null {};

class expr : public std::enable_shared_from_this<expr> {
public:
    using pointer = std::shared_ptr<expr>;
    using const_pointer = std::shared_ptr<const expr>;
    using exprs = std::vector<const_pointer>;
    using const_iterator = exprs::const_iterator;
    // true: ascending
    using order_list_t = ::tarnelsql::query::order_list_t;
    using map = std::map<std::string, exprs>;
    // Keyed by the engine's Item_result value.
    using result_type_map_t = std::map<int, bsoncxx::type>;

    enum clause : unsigned { SELECT = 0, JOIN, WHERE, GROUP, HAVING, ORDER, WINDOW, NUM_CLAUSES };

    typedef enum : unsigned {
        ENPRED_NONE = 0,
        ENPRED_PRECEDING = 1,
        ENPRED_CURRENT = 2,
        ENPRED_FOLLOWING = 3,
    } precedence;

    enum class type : int {
        FUNC_EQ = 0,
        FUNC_NE,
        FUNC_GE,
        FUNC_GT,
        FUNC_LE,
        FUNC_LT,
        FUNC_LIKE,
        FUNC_NOT_LIKE,
        FUNC_NOT,
        FUNC_ISNULL,
        FUNC_ISNOTNULL,
        FUNC_BETWEEN,
        FUNC_NOT_BETWEEN,
        FUNC_UNKNOWN,
        COND_AND,
        COND_OR,
        COND_UNKNOWN,
        AGG_COUNT,  // 17
        AGG_COUNT_DISTINCT,
        AGG_SUM,
        AGG_AVG,
        AGG_MIN,
        AGG_MAX,
        AGG_STD,
        AGG_STD_SAMP,
        AGG_VARIANCE,
        AGG_VARIANCE_SAMP,
        AGG_GROUP_CONCAT,
        AGG_ROW_NUMBER,
        AGG_RANK,
        AGG_DENSE_RANK,
        AGG_PERCENT_RANK,
        AGG_CUME_DIST,
        AGG_NTILE,  // 33
        OP_ADD,
        OP_SUB,
        OP_MUL,
        OP_DIV,
        OP_MOD,
        FUNC_NEG,
        FUNC_ROUND,
        FUNC_TRUNCATE,
        FUNC_WINDOW,  // 42
        CAST_CHAR,
        CAST_DATE,
        CAST_DATETIME,
        CAST_DECIMAL,
        CAST_SIGNED,
        CAST_TIME,
        FUNC_COLLATE,
        DT_DAYOFMONTH,  // 50
        DT_MONTH,
        DT_QUARTER,
        DT_YEAR,
        DT_DAYOFYEAR,
        DT_DAYOFWEEK,
        DT_WEEK,
        DT_HOUR,
        DT_MINUTE,
        DT_SECOND,
        DT_DATEFORMAT,  // 60
        DT_YEAR_MONTH,
        DT_DAY_HOUR,
        DT_DAY_MINUTE,
        DT_DAY_SECOND,
        DT_HOUR_MINUTE,
        DT_HOUR_SECOND,
        DT_MINUTE_SECOND,
        DT_STR_TO_DATE,
        DT_CURDATE,
        DT_CURTIME,  // 70
        DT_NOW,
        DT_UTC_DATE,
        DT_UTC_TIME,
        DT_UTC_TIMESTAMP,
        DT_ADD_SECOND,  // 75
        DT_ADD_YEAR,
        DT_ADD_QUARTER,
        DT_ADD_MONTH,
        DT_ADD_WEEK,
        DT_ADD_DAY,  // 80
        DT_ADD_HOUR,
        DT_ADD_MINUTE,
        DT_ADD_YEAR_MONTH,
        DT_TO_DAYS,
        DT_TIME_DIFF,
        DT_TIMESTAMP_DIFF_SECOND,  // 86
        DT_TIMESTAMP_DIFF_MINUTE,
        DT_TIMESTAMP_DIFF_HOUR,
        DT_TIMESTAMP_DIFF_DAY,
        DT_TIMESTAMP_DIFF_WEEK,  // 90
        DT_TIMESTAMP_DIFF_MONTH,
        DT_TIMESTAMP_DIFF_QUARTER,
        DT_TIMESTAMP_DIFF_YEAR,
        STR_CONCAT,
        STR_UPPER,
        STR_LOWER,
        STR_SUBSTR,
        STR_LOCATE,
        STR_LEFT,
        STR_RIGHT,  // 100
        STR_LENGTH,
        HYB_IF,
        HYB_IFNULL,
        STR_RTRIM,
        STR_LTRIM,
        STR_TRIM,
        ASTERISK,  // 107
        FIELD,
        REF,
        INT,  // 110
        BOOL,
        STRING,
        DOUBLE,
        NNULL,
        FUNC_USERVAR,
        FUNC_SYSVAR,
        HYB_COALESCE,
        HYB_CASE,
        FUNC_IN,
        FUNC_NIN,  // 120
        SUBSELECT,
        DATABASE,
        USER,
        CURRENT_USER,
        CONNECTION_ID,
        ISTRUE,
        ISNOTTRUE,
        ISFALSE,
        ISNOTFALSE,
        FUNC_SQRT,  // 130
    };
    // The count of kinds: FUNC_SQRT is the last. The kind table has one row for each
    // (expr_kinds.h), checked at compile time.
    static constexpr int NUM_TYPES = static_cast<int>(type::FUNC_SQRT) + 1;
    // The detail of a FUNC_EQ node that reads `<=>`.
    static constexpr const char* null_safe_detail = "<=>";
    // The detail of a CAST_DATETIME node that reads a number compared with a date.
    static constexpr const char* compared_date_detail = "compared";
    // The detail of a number constant read from a text MySQL reads only in part, with a warning.
    static constexpr const char* read_in_part_detail = "read in part";

    // One end of a window frame.
    class bound {
    public:
        void update(const tree* tree, Window_frame_bound* engine_bound);
        precedence get_precedence() const { return _pred; }
        const_pointer get_offset() const { return _offset; }

        precedence _pred = ENPRED_NONE;
        const_pointer _offset;  // n of n PRECEDING / FOLLOWING; empty otherwise
    };

    class window_spec {
    public:
        // "$range" or "$rows"
        std::string get_frame_name() const;

        order_list_t _order_list;
        std::vector<group_key> _key_list;  // PARTITION BY
        bound _bottom_bound;               // the frame's end
        bound _top_bound;                  // the frame's start
        bool _range = true;                // no frame clause counts as RANGE
        type _window_function_type = type::FUNC_UNKNOWN;
    };

    // Orders expression sets by an identity key that differs for different expressions.
    struct cmp_expr {
        bool operator()(const const_pointer& a, const const_pointer& b) const;
    };

    // --- construction ---------------------------------------------------------------

    // The node for an engine item met in `in_clause`; resolves columns against `tree`.
    expr(session& session, Item* item, const collection& collection, const tree* tree, clause in_clause);
    // A column by name (star expansion, a UNION's select list).
    expr(session& session, collection collection, const tree* tree, std::string name);
    // Constants made by rewrites; a constant belongs to no table.
    expr(session& session, collection collection, int value);
    expr(session& session, collection collection, null);
    expr(session& session, collection collection, bool value);
    // A BOOL constant in `node`'s session, with its clause bits.
    expr(const expr& node, bool value);
    // A copy with another kind and arguments; canonical name and constant made anew.
    expr(const expr& node, type t, const exprs& args);
    // A copy; the window definition is not copied.
    expr(const expr& other);
    expr& operator=(const expr&) = delete;

    // Reuses the select-list node that a column reference outside the select list names
    // by its alias; otherwise builds a new node.
    static const_pointer make_expr(session& session, Item* item, const collection& collection, const tree* tree,
                                   clause in_clause);
    static type item_sum_type_to_type(Item_sum* item);

    // --- kinds and result types -----------------------------------------------------

    type get_type() const { return _type; }
    // The operator word of the kind; the node's name for FIELD to FUNC_SYSVAR.
    std::string func_name() const;
    bsoncxx::type get_result_type() const;
    // Array columns of a star expansion are reported as text.
    void as_string() const;
    // A UNION's column takes the type its members together give it, a DATE when `day_only`.
    void as_type(bsoncxx::type t, bool day_only = false) const;

    // Asked for nearly every node the tree and the stages visit: kept inline.
    bool is_type_agg() const { return _type >= type::AGG_COUNT && _type <= type::AGG_NTILE; }
    bool is_type_window_agg() const;
    bool is_field() const { return _type == type::FIELD || _type == type::REF; }
    bool is_null() const;
    // `a <=> b`: an equality true for two NULLs and never NULL itself.
    bool null_safe() const;
    // A number read in each row as the date it is compared with: CAST_DATETIME marked so.
    bool compared_date() const { return _type == type::CAST_DATETIME && _detail == compared_date_detail; }
    // A number read from a text of which MySQL reads only a part or nothing ('3x', 'abc').
    bool read_in_part() const { return _detail == read_in_part_detail; }
    bool is_cast_date_type() const;
    // MySQL's type of the value is DATE (a day, no time): DATE(), a STR_TO_DATE whose format
    // names no time, a day moved by days or months, and MIN, MAX, IF and COALESCE of days.
    bool is_day_only() const;
    // Whether the value is a date inside a pipeline, whatever type the client is shown: a
    // date column or constant, a date cast, a function of date result, and a conditional,
    // MIN or MAX whose every result that is not NULL is one.
    bool date_valued() const;
    // The digits of a second MySQL shows for every value of this date expression: 3 for a
    // catalogue date column (the backend's milliseconds), the n of CAST(x AS DATETIME(n)) and
    // NOW(n), 0 for a DATE, the larger of its operands' for date arithmetic and conditionals.
    // None for a value that is no date or whose digits cannot be told (expr_date_scale.cpp).
    optional<unsigned> date_scale() const;
    // Whether the value is a text that MySQL reads as a number where one meets a number: a
    // catalogue text column, a text function, a text cast, and a conditional, MIN or MAX of
    // which one result is such a text. A column the catalogue does not list is none.
    bool text_valued() const;
    bool is_constant() const;
    bool top_level_window() const;

    // --- names ----------------------------------------------------------------------

    // The canonical name; with `escape_dots` every "." of a field path becomes "__".
    std::string build_name(bool escape_dots) const;
    // build_name(true), made at construction: field names and the debug dump.
    const std::string& repr() const { return _repr; }
    // build_name(false), made at construction: the canonical name with its dots kept.
    const std::string& canonical_name() const { return _dotted.empty() ? _repr : _dotted; }
    // A text that tells different expressions apart (exact doubles and strings, the kind):
    // keys every comparison, ordering and de-duplication of expressions.
    const std::string& key() const { return _key; }
    const std::string& get_name() const { return _name; }
    // `_value` from `offset` on; throws std::out_of_range past its end.
    std::string value(std::size_t offset = 0) const;
    // The same without a copy, valid as long as the node.
    std::string_view value_view(std::size_t offset = 0) const { return std::string_view(_value).substr(offset); }
    // A field's path, "alias.$path" for a column of another table than the fact; made at
    // construction, empty for any other node.
    const std::string& get_field_name() const { return _field_name; }
    std::string get_reference() const;
    std::string dot_to_uscore(std::string input) const;
    // The clause word of the column errors ("where clause").
    static std::string to_string(clause clause);
    // The debug dump: one line per node, arguments indented by two more blanks.
    std::string to_string(int indent) const;

    // --- accessors ------------------------------------------------------------------

    const exprs& args() const { return _args; }
    std::size_t arg_count() const { return _args.size(); }
    // Throws std::out_of_range for an index at or past the count.
    const const_pointer& arg(std::size_t index) const { return _args.at(index); }
    const_iterator args_begin() const { return _args.begin(); }
    const_iterator args_end() const { return _args.end(); }
    const optional<bsoncxx::types::value>& bson() const { return _bson; }
    bool is_fact_only() const { return _is_fact_only; }
    const collection& get_collection() const { return _collection; }
    const std::shared_ptr<tree>& subselect() const { return _subselect; }
    optional<int> case_first_expr_index() const;
    optional<int> case_else_expr_index() const;
    int case_when_count() const { return _when_count; }
    // The largest magnitude a CAST AS DECIMAL(m, d) keeps; a value beyond it is clipped to it.
    const optional<bsoncxx::types::value>& decimal_limit() const { return _decimal_limit; }
    // The d of a CAST AS DECIMAL(m, d), with its m: the client is shown d decimals.
    const optional<unsigned>& decimal_scale() const { return _decimal_scale; }
    unsigned decimal_precision() const { return _decimal_precision; }
    // The digits of a second the statement gives the node itself: the n of
    // CAST(x AS DATETIME(n)), NOW(n) and UTC_TIMESTAMP(n), or a derived table's column its item's.
    const optional<unsigned>& fraction_digits() const { return _fraction_digits; }
    const window_spec& get_window_spec() const { return _window_spec; }
    // Throws std::out_of_range for NUM_CLAUSES and above.
    bool test_clause(clause c) const { return _clauses.test(c); }
    std::bitset<7> get_clauses() const { return _clauses; }

    // --- predicates for the pipeline generator --------------------------------------

    const_iterator arg_field() const;
    const_iterator arg_const() const;
    const_iterator arg_field_or_projected(const projected& projected) const;
    bool is_simple() const;
    bool is_simple(const projected& projected) const;
    bool is_simple_with_agg() const;
    bool is_simple_join() const;
    // The condition can be written as query operators of a match stage.
    bool is_query_operator(const projected& projected) const;

    // --- structure queries ----------------------------------------------------------

    exprs get_fields() const;
    // Whether get_fields() would find a column, without collecting them.
    bool has_field() const;
    exprs get_fields_exclude_agg() const;
    exprs get_aggs() const;
    collections get_collections() const;
    // Whether the node and its arguments read one table at most: `only` is then that table,
    // or stays nullptr for none. Stops at a second table instead of collecting them all.
    bool reads_one_table_at_most(const collection*& only) const;
    bool contains_only_one_collection(const collection& c) const;
    // Whether an expression equal to `sub` occurs below this node.
    bool contains(const_pointer sub, bool exclude_agg) const;
    bool is_window() const;
    const_pointer get_contained_window() const;
    // A comparison or BETWEEN over columns of two tables; throws not_supported for <>
    // and OR between two tables.
    bool is_join_condition() const;
    // The truth MySQL gives this condition, built from `item`, when it reads no row: decided
    // once by the engine (expr_folding_engine.cpp), or by the value of a variable the node
    // holds; NULL reads as false. None when a row or the clock decides it.
    optional<bool> constant_truth(Item* item) const;
    // The truth of the value the node holds (NULL, a boolean or a number); none for others.
    optional<bool> value_truth() const;

private:
    // construction from engine items
    void construct_literal(Item* item);
    void construct_int(Item* item);
    void construct_non_literal(Item* item, const tree* tree, clause in_clause);
    void construct_cond(Item_cond* item, const tree* tree, clause in_clause);
    void construct_subselect(Item_subselect* item, const tree* tree, clause in_clause);
    // One argument node per engine argument, in order.
    void gather_arguments(const tree* tree, clause clause, Item** args, unsigned count);
    void construct_func(Item_func* item, const tree* tree, clause in_clause);
    static type get_unknown_func_type(const std::string& name);
    void construct_sum_func(Item_sum* item, const tree* tree, clause in_clause);
    void construct_window_spec(Item_window_func* item, const tree* tree, clause in_clause);
    void resolve_column(Item* item, const tree* tree, clause in_clause);
    void resolve_qualified(const std::string& db_qualifier, const std::string& qualifier, const std::string& column,
                           const tree* tree, clause in_clause);
    void process_func(Item_func* item);
    // a XOR b as the OR of two ANDs over its two operands.
    void spell_out_xor();
    void process_dt_add_second(Item_date_add_interval* item);
    // Rewrites of arguments that the pipeline would otherwise drop (expr_arguments.cpp).
    void drop_trim_remove();
    void drop_week_mode();
    void cut_to_length(unsigned length);
    void round_to_scale(unsigned precision, unsigned scale);
    void check_like_escape(Item_func* item) const;
    // Refuses =, <>, <, <=, >, >= and BETWEEN with a NULL operand; a comparison with a user
    // variable that holds NULL becomes that NULL.
    void check_null_comparison(Item_func* item);
    void merge_argument_collections();
    void set_fact_only(const tree* tree);
    // A column of the information schema whose value is fixed becomes that value.
    void take_information_schema_constant();
    void finish();

    // constants
    void set_bson(const std::string& text);
    void set_bson(long value);
    void set_bson(bool value);
    void set_bson(double value);
    // A variable: the session's value when it has one, otherwise the engine's.
    void construct_var(Item_func* item, const optional<bsoncxx::types::value>& value);
    // A node that stands for `value` as the literal of its type does.
    void construct_value(const bsoncxx::types::value& value);
    void determine_const_value();
    // A text constant cast to DATE or DATETIME, read as MySQL casts it; false for any other node.
    bool fold_text_cast();
    // A value that a NULL argument makes NULL (DATE_ADD(NULL, ...), x + NULL) becomes the NULL
    // constant; false for any other node. Conditions and aggregates keep their own rules.
    bool fold_null_argument();
    // The node becomes the NULL constant.
    void become_null();
    // Arithmetic of exact literals computed as MySQL computes it (expr_folding_engine.cpp).
    void fold_exact_arithmetic(Item* item);
    // Date arithmetic on a text or a number of constants alone, which MySQL answers as a
    // text shaped by the value (expr_folding_engine.cpp).
    void fold_date_text_arithmetic(Item* item);
    // A comparison of constants alone (3 > 'alice') decided by the engine, as MySQL reads
    // each operand against the others; it then stands as its truth value.
    void fold_constant_comparison(Item* item);
    // The text constants where the kind reads a number (SQRT('4'), LEFT(s, '2')) become the
    // number MySQL reads in them there, also as the values of IF, CASE and COALESCE
    // (expr_number_texts_engine.cpp).
    void read_number_texts();
    // `arg` with its text constants read as numbers by `how`: itself when it holds none.
    const_pointer read_as_number(const const_pointer& arg, number_arg how) const;
    const_pointer number_of_text(const const_pointer& text, number_arg how) const;
    // The text constants of a comparison read as MySQL reads them against the other operands:
    // as dates against a date, as numbers against a number (expr_conversions.cpp).
    void convert_compared_texts();
    // A number at argument `index` compared with a date becomes the date MySQL reads in it;
    // false, changing nothing, when the argument is no number.
    bool convert_compared_number(std::size_t index);
    // The milliseconds written for the date constant at argument `index`, read as `us`; an
    // equality with a value `between` two milliseconds is refused.
    std::int64_t date_bound(std::size_t index, std::int64_t us, const char* between) const;

    // result types
    void set_result_type();
    bsoncxx::type get_hyb_result_type(const_iterator begin, const_iterator end) const;

    // names
    // A node's names are made from its arguments' names, which each argument made when it was
    // built: make_names() must run again whenever what a name shows changes.
    void make_names();
    void append_args(std::string& out, bool escape_dots) const;
    std::string build_key(const std::string& plain_name) const;
    // build_name(false), kept as the start of the key.
    std::string_view plain_name() const { return std::string_view(_key).substr(0, _plain_size); }
    // The operator word of the kind, or the node's name (func_name()).
    std::string_view func_word() const;
    std::string args_to_string(int indent) const;

    // predicates
    bool is_query_comparison(const projected& projected) const;
    bool is_query_evaluation() const;
    bool is_query_subselect(const projected& projected) const;
    // An IN subquery, or AND, OR or NOT over one.
    bool holds_subselect() const;
    void ensure_like_string() const;

    // clause bits, on the node and its whole subtree
    void set_clause(clause c) const;
    void reset_clause() const;
    int try_boolean(const std::string& val) const;
    // Appends the FIELD nodes of this subtree in prefix order, aggregates' own skipped when asked.
    void collect_fields(exprs& out, bool exclude_agg) const;
    void collect_aggs(exprs& out) const;
    void collect_collections(collections& out) const;

    session& _session;
    collection _collection;
    bool _is_fact_only = true;
    type _type = type::FUNC_UNKNOWN;
    mutable std::bitset<7> _clauses;
    std::string _name = "???";
    std::string _value;
    std::string _repr;
    // build_name(false) where it differs from _repr, which it does only when it holds a dot;
    // empty otherwise.
    std::string _dotted;
    std::string _key;
    std::size_t _plain_size = 0;  // of build_name(false) at the start of _key
    std::string _field_name;
    // The engine's function name of a FUNC_UNKNOWN node, the identity of a subquery and
    // the mark of <=>: each tells otherwise equally named nodes apart in the key.
    std::string _detail;
    optional<bsoncxx::types::value> _bson;
    std::shared_ptr<tree> _subselect;
    exprs _args;
    window_spec _window_spec;
    optional<int> _first_expr_num;
    optional<int> _else_expr_num;
    int _when_count = -1;
    optional<bsoncxx::types::value> _decimal_limit;
    optional<unsigned> _decimal_scale;
    unsigned _decimal_precision = 0;
    optional<unsigned> _fraction_digits;
    mutable optional<bsoncxx::type> _result_type;
    // A column whose MySQL type is DATE: a derived table's or a UNION's column made of days.
    mutable bool _day_only = false;

    static const result_type_map_t _result_type_map;
    static const std::map<clause, std::string> _clause_map;
};

std::ostream& operator<<(std::ostream& os, const expr::type& t);
std::ostream& operator<<(std::ostream& os, const expr& e);

}  // namespace query
}  // namespace tarnelsql
