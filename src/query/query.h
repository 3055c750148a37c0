#pragma once
// One SQL statement on its way from text to aggregation pipelines: its own engine parser,
// the parsed statement, the query tree, one pipeline per SELECT and, for a UNION, the union
// pipeline and the guard of its temporary collection.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bsoncxx/document.h"  // the response structure holds a document
#include "mysql/parser.h"
#include "pipeline.h"
#include "query/collection.h"
#include "query/statement_kind.h"
#include "query/tree.h"
#include "types.h"

struct LEX;
class st_select_lex;
struct TABLE_LIST;

namespace mongocxx {
class cursor;
class database;
}  // namespace mongocxx

namespace tarnelsql {
class session;
namespace response {
class response;
// As response/internal_documents.h names it.
using documents_t = std::vector<bsoncxx::document::value>;
}  // namespace response
}  // namespace tarnelsql

namespace tarnelsql::query {

// The guard of a UNION's temporary backend collection: its destructor drops the collection,
// so a union command that fails halfway leaves nothing behind.
class tmp_collection {
public:
    tmp_collection(session& session, const std::string& name) : _session(session), _name(name) {}
    ~tmp_collection();
    tmp_collection(const tmp_collection&) = delete;
    tmp_collection& operator=(const tmp_collection&) = delete;

    const std::string& name() const { return _name; }

private:
    session& _session;
    std::string _name;
};

// The result-structure record every statement carries; nothing fills it.
struct response_structure {
    std::string schema;
    bsoncxx::document::value document;
};

// The collection as its stream operator prints it.
std::string collection_text(const collection& c);

class query {
public:
    // The collection of a statement that reads no table, and the "no collection" value.
    static const collection metadata_collection;
    static const collection empty_collection;

    // Parses `sql` on its own engine connection (parse_error), builds the tree (table,
    // column and support errors), logs the statement, takes an id, and builds the
    // pipelines when `build` is true. The translator's statements are built so: there a SET of
    // the session options or a USE changes the session and builds nothing.
    query(session& session, const std::string& sql, bool build);
    ~query();
    query(const query&) = delete;
    query& operator=(const query&) = delete;

    void build_pipeline();
    // The printed form: the union command when there is one, then "db." + collection +
    // ".aggregate([" and the stages; empty before build_pipeline.
    std::string to_string() const;
    const pipeline& main_pipeline() const;
    bool is_union() const;
    std::string get_sql() const { return _sql; }
    std::uint64_t get_id() const { return static_cast<std::uint64_t>(_id); }
    // How many statements the process has taken so far.
    static std::uint64_t statements_taken() { return static_cast<std::uint64_t>(_last_id.load()); }
    const tree& get_tree() const { return _tree; }
    LEX& get_lex() const { return _lex; }
    mongocxx::database database();
    mongocxx::database database(const collection& c);
    bsoncxx::document::view response_structure() const { return _response_structure.document.view(); }
    std::string response_structure_schema() const { return _response_structure.schema; }

    // Where the statement reads and writes. The tests that take a SELECT judge that SELECT
    // (a member of a UNION, a derived table's SELECT); without one, the first SELECT.
    TABLE_LIST* get_read_table(st_select_lex* select = nullptr) const;
    bool is_read_table(std::function<bool(const std::string&)> p, bool default_, st_select_lex* select = nullptr) const;
    bool is_schema(const std::string& schema, st_select_lex* select = nullptr) const;
    bool is_information_schema(st_select_lex* select = nullptr) const;
    bool is_mysql_schema(st_select_lex* select = nullptr) const;
    bool is_dual(st_select_lex* select = nullptr) const;
    bool read_table_matches(const std::string& name) const;
    collection get_read_collection(st_select_lex* select) const;
    collection get_read_collection() const;
    // The target of an INSERT ... SELECT; empty_collection for every other statement.
    collection get_write_collection() const;
    bool has_out() const;
    std::string get_schema(const std::string& table, st_select_lex* select = nullptr) const;
    std::string get_schema_db() const;
    std::string get_schema_table() const;
    // The database a SHOW statement asks about (SHOW TABLES FROM db, SHOW COLUMNS FROM db.t);
    // empty for every other statement.
    std::string shown_database() const;
    // The information-schema matches, or {"$limit": 1} for a SELECT that reads no table.
    void build_information_schema(pipeline& p, st_select_lex* select = nullptr);
    // The stages the statement puts before a member's own: the optimizer switch, then
    // build_information_schema.
    void build_statement_stages(pipeline& p, st_select_lex* select = nullptr);
    bool validate_name(bsoncxx::document::view doc) const;

    // The union collection and command.
    collection union_collection() const;
    bsoncxx::document::value prepare_union_cmd(const std::string& out) const;
    // Runs the union command into `collection` (a UNION only); the collection is dropped when
    // the statement ends, also when the command fails.
    void prepare_union(const std::string& collection);

    // Statement execution in the gateway. The answer: made inside the gateway, the empty
    // answer, or a streamed aggregation; driver errors become an error answer, every other
    // error leaves. Called once, right after construction, on the session's strand.
    std::unique_ptr<response::response> get_response();
    // The rows of an answer the gateway makes itself; empty when there is none.
    response::documents_t try_internal();
    // The backend cursor of a statement that runs as an aggregation; unknown_command for
    // every other kind.
    mongocxx::cursor get_cursor();
    // Builds the pipelines and runs the main one on the backend with the session's maxTimeMS.
    mongocxx::cursor aggregate();
    // For a SELECT whose items are only aggregates and constants, without GROUP BY or
    // HAVING: the row SQL answers over no rows, by positional names. Nothing otherwise.
    std::optional<bsoncxx::document::value> default_row() const;
    // For a SELECT that reads no table and whose items are all values known before any
    // pipeline runs (literals, variables, DATABASE()), without WHERE, HAVING, GROUP BY or
    // OFFSET: its one row, by positional names. Nothing otherwise.
    std::optional<bsoncxx::document::value> constant_row() const;
    std::unique_ptr<response::response> ok();
    std::unique_ptr<response::response> empty();
    // SET: checks every assignment of the statement, then keeps each value in the session, in
    // order (a session option, a user variable, a system variable), and answers OK.
    std::unique_ptr<response::response> set_option();
    // The translator's SET: the session options only; a user or system variable is refused,
    // as the translator has no place that reads it.
    void set_session_options();
    // The statement's kind as shown to clients and in the log: "0x" and its number in hex.
    std::string kind_text() const;
    // What becomes of the statement's kind: pipelines, an answer inside the gateway, a refusal.
    const statement_kind& kind() const;

    // The parsed statement lives in the engine context of the thread that parsed it, until
    // that thread parses its next statement: the operations that read it run in the handler
    // that made the statement, on its thread. Whether that holds for the calling thread:
    bool engine_bound_here() const;

    // SHOW handlers, KILL, CREATE USER and the single-document answers
    // Each SHOW handler appends one document per row.
    void show_databases(response::documents_t& documents);
    void show_variables(response::documents_t& documents);
    void show_status(response::documents_t& documents);
    void show_collations(response::documents_t& documents);
    void show_processlist(response::documents_t& documents);
    void show_create_table(response::documents_t& documents);
    // The name filter of SHOW VARIABLES, SHOW STATUS and SHOW DATABASES: their LIKE pattern.
    std::function<bool(const char*)> show_predicate() const;
    // `text` + " (" + the LIKE pattern + ")" when the statement has one.
    std::string append_wild(const std::string& text) const;
    // Refuses KILL, as its row in the kind table does before any handler runs.
    void kill();
    void create_user();
    // An EXPLAIN's answer; an empty document for any other statement.
    bsoncxx::document::value try_single_document();
    // End of the SHOW / KILL / CREATE USER block

private:
    // The translator's road: SET and USE change the session, every other statement is built.
    void translate();
    // Checks every assignment, then keeps each; `options_only` refuses all but session options.
    void apply_set(bool options_only);
    // Refuses statements that are no read: only the translatable kinds of statement_kind.h
    // (SELECT, INSERT ... SELECT and the SHOW forms that the engine turns into
    // information-schema reads) become pipelines.
    void check_translatable() const;
    // Refuses an INSERT ... SELECT whose target lies in another database than the one its
    // final pipeline runs in: "$out" appends in the aggregation's own database.
    void check_write_target() const;
    // Refuses an INSERT ... SELECT whose values, written or only read, may divide by zero or
    // fail to convert (a date or a number read from a text that holds none).
    void check_written_values() const;
    // The SELECTs of the statement's unit in order, one per member tree; null after the last.
    st_select_lex* first_member() const;
    // `select`, or the statement's first SELECT when it is null.
    st_select_lex* or_first(st_select_lex* select) const;
    static st_select_lex* next_member(st_select_lex* select);

    static std::atomic<std::int64_t> _last_id;

    session& _session;
    std::string _sql;
    mysql::parser _parser;
    LEX& _lex;
    bool _parsed;
    // Debug lines leave out the literals of a statement that holds a password, while it is
    // modelled and while it is built.
    bool _holds_password;
    // The read table of each SELECT asked about: several checks of a statement ask it, the
    // tree's construction first.
    mutable std::map<const st_select_lex*, TABLE_LIST*> _read_tables;
    const tree _tree;
    ::tarnelsql::query::response_structure _response_structure;
    std::vector<pipeline> _pipelines;
    optional<pipeline> _union;
    std::int64_t _id;
    std::function<bool(bsoncxx::document::view)> _validate;
    // Empty in the translator; in the gateway "_" and a random number, so that sessions
    // running the same UNION never write or drop each other's union collection.
    std::string _union_suffix;
    optional<tmp_collection> _union_collection;
};

}  // namespace tarnelsql::query
