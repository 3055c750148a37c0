// The statement object's parts that read the engine's parsed statement: construction, the
// read and write collections, the information-schema stages and the union command.
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "sql_class.h"
#include "sql_lex.h"
#include "table.h"

#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <utility>

#include "bsoncxx/builder.h"
#include "check.h"
#include "exception.h"
#include "log.h"
#include "mysql/engine_text.h"
#include "mysql/temporal.h"
#include "query/collection.h"
#include "query/expr_kinds.h"
#include "query/query.h"
#include "query/statement_bounds.h"
#include "query/statement_tables.h"
#include "query/strict_constants.h"
#include "query/strict_readings.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/like.h"
#include "utils/secret_mask.h"
#include "utils/text.h"

namespace tarnelsql::query {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;

namespace {

using tarnelsql::mysql::text;
using tarnelsql::mysql::text_view;

using ::tarnelsql::query::information_schema;

bool is_information_schema(std::string_view name) { return utils::iequals(name, information_schema); }

// A database name as the catalogue spells it: information_schema in lower case.
std::string get_db(const std::string& db) { return is_information_schema(db) ? std::string(information_schema) : db; }

// A table name as the catalogue spells it: in lower case in information_schema.
std::string get_table(const LEX_CSTRING& db, const LEX_CSTRING& table) {
    std::string name = text(table);
    if (is_information_schema(text_view(db))) boost::to_lower(name);
    return name;
}

// A table's database and name as the catalogue knows them.
struct catalogue_name {
    std::string db;
    std::string table;
};

catalogue_name catalogue_name_of(const TABLE_LIST* t) {
    if (is_information_schema(text_view(t->db)))
        return {std::string(information_schema), get_table(t->db, t->table_name)};
    return {text(t->db), text(t->table_name)};
}

bool is_derived(const TABLE_LIST* t) { return t->derived != nullptr; }

// A table the SELECT reads; a derived table carries no lock request of its own.
bool is_read(const TABLE_LIST* t) { return t->mdl_request.type == MDL_SHARED_READ || is_derived(t); }

// The first table the SELECT reads: the target of an INSERT ... SELECT heads the list but is
// written, not read.
TABLE_LIST* first_read(TABLE_LIST* list) {
    for (TABLE_LIST* t = list; t; t = t->next_local) {
        if (is_read(t)) return t;
    }
    return nullptr;
}

bool in_mysql_schema(const TABLE_LIST* t) { return !is_derived(t) && text_view(t->db) == "mysql"; }

// Whether FROM reads tables of the mysql schema only. The gateway answers those with no rows;
// joined with other tables they would be read as tables the catalogue does not know.
bool reads_mysql_schema(TABLE_LIST* list) {
    bool mysql = false, other = false;
    for (TABLE_LIST* t = list; t; t = t->next_local) {
        if (!is_read(t)) continue;
        (in_mysql_schema(t) ? mysql : other) = true;
    }
    if (mysql && other) throw not_supported("A join of mysql schema tables with other tables");
    return mysql;
}

}  // namespace

TABLE_LIST* get_read_table(const session& session, st_select_lex* select) {
    TABLE_LIST* first = select->get_table_list();
    if (!first) return nullptr;
    // The mysql schema's tables are not in the catalogue: a join of them reads the first.
    if (reads_mysql_schema(first)) return first_read(first);
    TABLE_LIST* candidate = nullptr;
    catalogue_name candidate_name;
    bool first_wins = session.explicit_order > 0;
    // Held once: each copy of the shared catalogue costs two atomic operations.
    const std::shared_ptr<const schema::schema> catalogue = session.schema();
    for (TABLE_LIST* t = first; t; t = t->next_local) {
        if (!is_read(t)) continue;
        if (!candidate) {
            candidate = t;
            if (!is_derived(t)) candidate_name = catalogue_name_of(t);
        } else if (!is_derived(candidate) && !is_derived(t)) {
            catalogue_name name = catalogue_name_of(t);
            if (catalogue->compare(candidate_name.db, candidate_name.table, name.db, name.table)) {
                candidate = t;
                candidate_name = std::move(name);
            }
        }
        if (t->outer_join & JOIN_TYPE_LEFT) {
            first_wins = true;
            break;
        }
    }
    TABLE_LIST* chosen = first_wins && candidate ? first_read(first) : candidate;
    if (chosen && is_derived(chosen) && chosen->derived->first_select()) {
        return get_read_table(session, chosen->derived->first_select());
    }
    return chosen;
}

namespace {

// The statement's tree, built while debug lines leave out the literals of a statement that
// holds a password. Returned as a prvalue: the tree is built in place, never moved.
tree model(session& session, LEX& lex, bool holds_password) {
    const utils::secret_scope secrets(holds_password);
    // Before the tree folds them: the engine keeps a constant it has converted once.
    if (has_out(lex)) check_strict_constants(lex);
    return tree(session, &lex.unit, &lex);
}

}  // namespace

static std::mt19937_64& random_source() {
    thread_local std::mt19937_64 source{std::random_device{}()};
    return source;
}

query::query(session& session, const std::string& sql, bool build)
    : _session(session),
      _sql(bounded_statement(sql)),
      _parser(session.database_selected() ? session.database_name() : std::string()),
      _lex(*_parser.get_lex(sql)),
      _parsed(false),
      _holds_password(utils::holds_password(_sql)),
      _tree(model(session, _lex, _holds_password)),
      _id(0) {
    // NEXT VALUE FOR adds the sequence to the statement's tables, not to a FROM list.
    for (const TABLE_LIST* t = _lex.query_tables; t; t = t->next_global) {
        if (t->sequence) throw not_supported("Sequences");
    }
    if (has_out()) {
        check_write_target();
        check_written_values();
    }
    if (log::enabled(el::Level::Info)) {
        LOG(INFO) << _session.client() << " " << utils::log_statement(_sql) << ";";
    }
    _id = ++_last_id;
    // Only the gateway builds later, and only the gateway runs a UNION.
    if (!build) _union_suffix = "_" + std::to_string(std::uniform_int_distribution<std::uint64_t>()(random_source()));
    if (build) translate();
}

void query::translate() {
    switch (kind().form) {
        case answer_form::set_option: set_session_options(); break;
        case answer_form::change_db: _session.use_described(text(_lex.first_select_lex()->db)); break;
        default: build_pipeline(); break;
    }
}

void query::check_translatable() const {
    if (!kind().translatable()) throw not_supported("This statement");
    // INTO a variable or a file would be answered as a plain result.
    if (_lex.sql_command == SQLCOM_SELECT && _lex.result) throw not_supported("SELECT ... INTO");
    // Clauses that change what the statement answers, which the pipelines would leave out.
    if (_lex.proc_list.elements > 0) throw not_supported("PROCEDURE");
    if (_lex.limit_rows_examined) throw not_supported("LIMIT ROWS EXAMINED");
    // The settings would hold for this statement only; the pipelines cannot honour them.
    if (!_lex.stmt_var_list.is_empty()) throw not_supported("SET STATEMENT ... FOR");
    // The parser keeps RETURNING's items in the list a SHOW keeps its columns in.
    if (_lex.sql_command == SQLCOM_INSERT_SELECT && _lex.has_returning()) throw not_supported("RETURNING");
    if (_lex.sql_command == SQLCOM_INSERT_SELECT) {
        // The rows are appended, never merged: an update of duplicates would be silently ignored.
        if (!_lex.update_list.is_empty()) throw not_supported("ON DUPLICATE KEY UPDATE");
    }
}

void query::check_write_target() const {
    const collection target = get_write_collection();
    // A UNION's rows are appended by the union pipeline, which runs in the current database.
    const std::string current = _session.database_name();
    const std::string source =
        _tree.is_union() ? current : get_read_collection(_lex.first_select_lex()).backend_db(current);
    if (target.db != source) {
        throw not_supported("INSERT into `" + target.db + "`.`" + target.name + "` from a SELECT run in database `" +
                            source + "`");
    }
}

namespace {

// Whether `e` divides by a value that may be zero, or by NULL: anything but a non-zero number
// constant.
bool may_divide_by_zero(const expr& e) {
    const bool by_null =
        traits(e.get_type()).nulls == own_null::zero_divisor && e.arg_count() > 1 && e.arg(1)->is_null();
    if (by_null || divides_by_zero(e)) return true;
    return std::any_of(e.args_begin(), e.args_end(),
                       [](const expr::const_pointer& a) { return may_divide_by_zero(*a); });
}

// Whether `e` is sure to be read as a date: a date, NULL, or a text constant that reads as one.
bool holds_date(const expr& e) {
    if (e.date_valued() || e.is_null()) return true;
    const auto value = e.is_constant() ? e.bson() : std::nullopt;
    return value && value->type() == bsoncxx::type::k_utf8 &&
           mysql::read_datetime(std::string(value->get_utf8().value)).has_value();
}

// Whether `e` reads a date from a value that may hold none (a number, a text, STR_TO_DATE's
// match): the reading gives NULL where it fails.
bool may_fail_date_reading(const expr& e) {
    // With constant operands STR_TO_DATE gives every row one answer, which the check cannot read.
    if (e.get_type() == expr::type::DT_STR_TO_DATE)
        return !std::all_of(e.args_begin(), e.args_end(),
                            [](const expr::const_pointer& a) { return a->is_constant(); });
    const std::size_t dates = std::min<std::size_t>(traits(e.get_type()).date_operands, e.arg_count());
    for (std::size_t i = 0; i < dates; ++i) {
        if (!holds_date(*e.arg(i))) return true;
    }
    return std::any_of(e.args_begin(), e.args_end(),
                       [](const expr::const_pointer& a) { return may_fail_date_reading(*a); });
}

}  // namespace

// MySQL's strict mode fails an INSERT ... SELECT at the first row where a value divides by
// zero or does not convert whole (a date read from what holds none, a text read as a number),
// in the values it writes and those it only reads; the pipeline would go on. Such a
// statement is refused.
void query::check_written_values() const {
    if (any_node(_tree, may_divide_by_zero))
        throw not_supported("INSERT ... SELECT with a value divided by what may be zero");
    if (any_node(_tree, may_fail_date_reading))
        throw not_supported("INSERT ... SELECT with a date read from a number or a text");
    if (any_node(_tree, reads_text_as_number_or_date))
        throw not_supported("INSERT ... SELECT that reads a text as a number or a date");
}

st_select_lex* query::first_member() const { return _lex.unit.first_select(); }

st_select_lex* query::next_member(st_select_lex* select) { return select ? select->next_select() : nullptr; }

// Where the statement reads and writes. The free functions need only the session and the
// parsed statement, so the tree can ask them while the statement object is being built; the
// methods of the same names pass the first SELECT for a null `select`.
st_select_lex* query::or_first(st_select_lex* select) const { return select ? select : _lex.first_select_lex(); }

TABLE_LIST* query::get_read_table(st_select_lex* select) const {
    select = or_first(select);
    const auto known = _read_tables.find(select);
    if (known != _read_tables.end()) return known->second;
    TABLE_LIST* table = tarnelsql::query::get_read_table(_session, select);
    _read_tables.emplace(select, table);
    return table;
}

namespace {

// The checks below look at the read table already chosen for `select` (null without one),
// so that a statement chooses it once however many of them it asks.

// The read table's name as the catalogue knows it; nothing for no table or DUAL.
std::optional<std::string> read_name(const TABLE_LIST* entry) {
    if (!entry || !entry->table_name.str) return std::nullopt;
    return get_table(entry->db, entry->table_name);
}

// Whether the table `t` is listed under `table`, its catalogue name.
bool listed_as(const TABLE_LIST* t, const std::string& table) {
    if (is_information_schema(text_view(t->db))) return get_table(t->db, t->table_name) == table;
    return text_view(t->table_name) == table;
}

// The database of the first table of `select` listed under `table`, else the current one, as
// written: get_db gives the catalogue's spelling.
std::string_view written_schema(const session& session, const std::string& table, st_select_lex* select) {
    for (TABLE_LIST* t = select->get_table_list(); t; t = t->next_local) {
        if (listed_as(t, table)) return text_view(t->db);
    }
    return session.database_name();
}

std::string get_schema(const session& session, const std::string& table, st_select_lex* select) {
    return get_db(std::string(written_schema(session, table, select)));
}

bool reads_schema(const session& session, const TABLE_LIST* entry, std::string_view schema, st_select_lex* select) {
    const std::optional<std::string> name = read_name(entry);
    if (!name) return false;
    // Compared as get_db spells it, without building the name: information_schema in any case.
    const std::string_view db = written_schema(session, *name, select);
    return is_information_schema(db) ? is_information_schema(schema) : db == schema;
}

bool reads_dual(const TABLE_LIST* entry) {
    const std::optional<std::string> name = read_name(entry);
    return !name || name->empty() || utils::iequals(*name, "dual");
}

collection read_collection(const session& session, TABLE_LIST* entry, st_select_lex* select) {
    if (!reads_dual(entry) && entry && !reads_schema(session, entry, "mysql", select)) return collection(entry);
    return query::metadata_collection;
}

}  // namespace

bool is_mysql_schema(const session& session, st_select_lex* select) {
    return reads_schema(session, get_read_table(session, select), "mysql", select);
}

collection get_read_collection(const session& session, st_select_lex* select) {
    return read_collection(session, get_read_table(session, select), select);
}

collection get_write_collection(const LEX& statement) {
    // The statement's kind decides, not a table's lock: a locking read marks its tables
    // written too. The target heads the statement's tables.
    if (statement.sql_command != SQLCOM_INSERT_SELECT || !statement.query_tables) return query::empty_collection;
    return collection(statement.query_tables);
}

bool has_out(const LEX& statement) { return get_write_collection(statement) != query::empty_collection; }

bool query::is_read_table(std::function<bool(const std::string&)> p, bool default_, st_select_lex* select) const {
    const std::optional<std::string> name = read_name(get_read_table(select));
    return name ? p(*name) : default_;
}

bool query::is_schema(const std::string& schema, st_select_lex* select) const {
    select = or_first(select);
    return reads_schema(_session, get_read_table(select), schema, select);
}

bool query::is_information_schema(st_select_lex* select) const {
    select = or_first(select);
    return reads_schema(_session, get_read_table(select), information_schema, select);
}

bool query::is_mysql_schema(st_select_lex* select) const {
    select = or_first(select);
    return reads_schema(_session, get_read_table(select), "mysql", select);
}

bool query::is_dual(st_select_lex* select) const { return reads_dual(get_read_table(select)); }

bool query::read_table_matches(const std::string& name) const {
    const std::optional<std::string> table = read_name(get_read_table());
    return table && *table == name;
}

collection query::get_read_collection(st_select_lex* select) const {
    select = or_first(select);
    return read_collection(_session, get_read_table(select), select);
}

collection query::get_read_collection() const {
    if (is_union()) return union_collection();
    return get_read_collection(_lex.first_select_lex());
}

collection query::get_write_collection() const { return tarnelsql::query::get_write_collection(_lex); }

bool query::has_out() const { return tarnelsql::query::has_out(_lex); }

std::string query::get_schema(const std::string& table, st_select_lex* select) const {
    return tarnelsql::query::get_schema(_session, table, or_first(select));
}

namespace {

TABLE_LIST* schema_table(const LEX& lex) {
    const TABLE_LIST* first = lex.query_tables;
    if (!first || !first->schema_select_lex) return nullptr;
    return first->schema_select_lex->table_list.first;
}

}  // namespace

std::string query::get_schema_db() const {
    const TABLE_LIST* list = schema_table(_lex);
    QL_CHECK(list, "Missing schema table list");
    return get_db(text(list->db));
}

std::string query::get_schema_table() const {
    const TABLE_LIST* list = schema_table(_lex);
    QL_CHECK(list, "Missing schema table list");
    return get_table(list->db, list->table_name);
}

std::string query::shown_database() const {
    if (schema_table(_lex)) return get_schema_db();
    const st_select_lex* first = _lex.first_select_lex();
    if (_lex.sql_command != SQLCOM_SELECT && first->db.str && first->db.length) return get_db(text(first->db));
    return {};
}

void query::build_information_schema(pipeline& p, st_select_lex* select) {
    if (is_information_schema(select)) {
        st_select_lex* first = _lex.first_select_lex();
        if (schema_table(_lex)) {
            p.build_simple_match("TABLE_SCHEMA", get_schema_db());
            const std::string table = get_schema_table();
            if (!table.empty()) p.build_simple_match("TABLE_NAME", table);
        } else if (first->db.str && first->db.length) {
            p.build_simple_match("TABLE_SCHEMA", get_db(text(first->db)));
        }
        if (_lex.wild) {
            const std::string regex = utils::like_to_regex_base(std::string(_lex.wild->ptr(), _lex.wild->length()));
            const char* field = read_table_matches("schemata")  ? "SCHEMA_NAME"
                                : read_table_matches("columns") ? "COLUMN_NAME"
                                                                : "TABLE_NAME";
            p.build_regex_match(field, regex);
        }
    } else if (is_dual(select)) {
        p.build_dual();
    }
}

bsoncxx::document::value query::prepare_union_cmd(const std::string& out) const {
    QL_CHECK(_pipelines.size() > 1, "Cannot create a union without any subqueries");
    bsoncxx::builder::basic::document cmd;
    cmd.append(kvp("aggregation_union", [&](sub_array members) {
        st_select_lex* select = first_member();
        for (const auto& p : _pipelines) {
            // Each member reads the collection its own SELECT chose, in that table's database.
            const collection read = select ? get_read_collection(select) : collection();
            const std::string db = read.backend_db(_session.database_name());
            members.append([&](sub_document member) {
                member.append(kvp("db", db), kvp("collection", read.full_name()),
                              kvp("pipeline", [&](sub_array stages) {
                                  for (const auto& stage : p.view()) stages.append(stage.get_value());
                              }));
            });
            select = next_member(select);
        }
    }));
    cmd.append(kvp("distinct", _tree._distinct), kvp("out", out));
    return cmd.extract();
}

}  // namespace tarnelsql::query
