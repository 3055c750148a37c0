// The statement object's translation road: pipelines, the union, and the printed form.
#include "query/query.h"

#include <functional>
#include <sstream>
#include <stdexcept>

#include "bsoncxx/element.h"
#include "check.h"
#include "json.h"
#include "log.h"
#include "mongocxx/database.h"
#include "session.h"
#include "utils/backend.h"
#include "utils/secret_mask.h"

namespace tarnelsql::query {

const collection query::empty_collection;
const collection query::metadata_collection(std::string(information_schema), "schemata", "schemata");
std::atomic<std::int64_t> query::_last_id{0};

tmp_collection::~tmp_collection() {
    // A destructor must not throw: a failed drop is logged and the statement ends anyway.
    try {
        _session.database()[_name].drop();
    } catch (const std::exception& e) {
        LOG(ERROR) << "Cannot drop the union collection " << _name << ": " << e.what();
    }
}

void query::prepare_union(const std::string& collection) {
    if (!is_union()) return;
    const mongocxx::database db = _session.database();
    // The guard stands before the command runs, so a command that fails halfway leaves nothing.
    _union_collection.reset();
    _union_collection.emplace(_session, collection);
    // The command holds every member's pipeline: its error names it by its name alone.
    utils::run_tarneld_command(db, prepare_union_cmd(collection).view(), "aggregation_union");
}

// The parser ends the statement's parse when it is still its thread's current one.
query::~query() = default;

void query::build_pipeline() {
    const utils::secret_scope secrets(_holds_password);
    QL_CHECK(!_tree._trees.empty(), "Must have at least one tree");
    check_translatable();
    // Each member pipeline gets the stages its own SELECT calls for.
    st_select_lex* select = first_member();
    _pipelines.reserve(_pipelines.size() + _tree._trees.size());
    for (const auto& member : _tree._trees) {
        pipeline p(_session, member);
        build_statement_stages(p, select);
        p.build_pipeline();
        _pipelines.push_back(std::move(p));
        select = next_member(select);
    }
    if (is_union()) {
        _union.emplace(_session, _tree);
        _union->build_union_pipeline();
    }
}

void query::build_statement_stages(pipeline& p, st_select_lex* select) {
    p.set_optimizer(_session.tarnelw_optimizer != 0 && !is_information_schema(select));
    build_information_schema(p, select);
}

bool query::is_union() const { return _union.has_value() || _pipelines.size() >= 2; }

const pipeline& query::main_pipeline() const {
    if (_union) return *_union;
    QL_CHECK(!_pipelines.empty(), "Missing pipeline");
    return _pipelines.front();
}

std::string query::to_string() const {
    std::string out;
    const bool has_pipeline = _union || !_pipelines.empty();
    if (!is_union() && !has_pipeline) return out;
    // Looked up once: a UNION's collection name is a hash of the printed pipelines.
    const collection read = get_read_collection();
    if (is_union()) {
        out += "db.runCommand(\n";
        append_json(out, prepare_union_cmd(read.name).view());
        out += ")\n";
    }
    if (has_pipeline) {
        out += "db.";
        out += read.full_name();
        out += ".aggregate([\n";
        main_pipeline().append_to(out);
        out += "])";
    }
    return out;
}

mongocxx::database query::database() { return _session.database(); }

mongocxx::database query::database(const collection& c) { return _session.database(c.db); }

collection query::union_collection() const {
    std::ostringstream text;
    for (const auto& p : _pipelines) text << p << ":";
    const std::string name = "tarnelsql_union_" + std::to_string(std::hash<std::string>{}(text.str())) + _union_suffix;
    return collection(_session.database_name(), name, name);
}

bool query::validate_name(bsoncxx::document::view doc) const {
    const auto name = doc["name"];
    return name && name.type() == bsoncxx::type::k_utf8 && !std::string(name.get_utf8().value).empty();
}

}  // namespace tarnelsql::query
