#include "stage/group.h"

#include <string_view>
#include <unordered_set>

#include "check.h"
#include "exception.h"
#include "log.h"
#include "projected.h"
#include "query/tree.h"
#include "stage/match.h"
#include "stage/picker.h"
#include "utils/text.h"

namespace tarnelsql::stage {

using bsoncxx::builder::basic::kvp;

group::group(step step, const query::tree& tree, picker& picker, projected& projected)
    : stage(step, tree, picker, projected) {}

std::vector<query::group_key> group::distinct_keys(const std::vector<query::group_key>& keys) {
    // GROUP BY a, a groups as GROUP BY a, and "_id" must not hold one member twice. The
    // identity keys are viewed in the nodes, which the key list keeps alive.
    std::vector<query::group_key> result;
    result.reserve(keys.size());
    std::unordered_set<std::string_view> seen;
    seen.reserve(keys.size());
    for (const auto& k : keys) {
        if (seen.insert(k.expression->key()).second) result.push_back(k);
    }
    return result;
}

bool group::groups(const std::vector<query::group_key>& keys) const {
    const bool mine = _step == step::group_fact ? _picker.is_group_fact_exist : !_picker.is_group_fact_exist;
    return mine && (!keys.empty() || _tree._atoms_has_agg);
}

stage& group::build() {
    LOG(DEBUG) << "Building " << to_string();
    const auto keys = distinct_keys(_picker.get_group_keys(_step));
    if (!groups(keys)) return *this;

    if (_step == step::group_mix) split_row_conditions();

    bsoncxx::builder::basic::document doc;
    _names.insert("_id");
    // A pending name inside an earlier grouping's _id would shadow the new key.
    _projected.unproject("_id");
    append_key(doc, keys);

    for (const auto& e : _picker.get_project_expressions(_step)) {
        QL_CHECK(e->is_field() || e->is_type_agg(), "expr of type " + e->func_name() + " in group");
        if (e->is_type_agg()) {
            const std::string name = output_name(*e);
            // Always an accumulator: a derived table's item that prints alike (its own
            // COUNT(*)) is a value of one row, not this grouping's aggregate.
            doc.append(kvp(name, [&](sub_document accumulator) { build_expr(accumulator, *e); }));
            _projected.project_as(*e, name);
        } else if (!_projected.already_projected(*e)) {
            // A field that is no group key: one value of the group carries it on.
            const std::string name = output_name(*e);
            doc.append(kvp(name, [&](sub_document first) { append_kvp(first, "$first", *e); }));
            _projected.project_as(*e, name);
        }
    }
    if (_step == step::group_fact) keep_dimension_names();
    _projected.mark_available();

    append_having(doc, keys.empty());
    _group = std::move(doc);
    return *this;
}

void group::append_key(sub_document doc, const std::vector<query::group_key>& keys) {
    if (keys.empty()) {
        doc.append(kvp("_id", bsoncxx::types::b_null{}));
        return;
    }
    if (keys.size() == 1) {
        const query::expr& key = *keys.front().expression;
        append_kvp(doc, "_id", key);
        _projected.project_as(key, "_id");
        name_key_references(key, "_id");
        return;
    }
    doc.append(kvp("_id", [&](sub_document members) {
        for (const auto& k : keys) {
            // "_id." + the key's canonical text, with a suffix when another key prints alike.
            const std::string name = _projected.project(*k.expression, "_id");
            append_kvp(members, name.substr(4), *k.expression);
            name_key_references(*k.expression, name);
        }
    }));
}

void group::name_key_references(const query::expr& key, const std::string& name) {
    if (!key.is_field()) return;
    // HAVING reads a key column through the engine's reference to it, a node of another
    // kind: it is the same column and is read where the key is.
    const auto same_column = [&](const query::expr& e) {
        return e.is_field() && e.key() != key.key() && e.get_collection() == key.get_collection() &&
               e.get_field_name() == key.get_field_name();
    };
    std::vector<query::expr::const_pointer> pending;
    for (const auto& c : _picker.get_to_match(having_step())) pending.push_back(c);
    while (!pending.empty()) {
        const query::expr::const_pointer e = pending.back();
        pending.pop_back();
        if (same_column(*e)) _projected.project_as(*e, name);
        for (const auto& argument : e->args()) pending.push_back(argument);
    }
}

step group::having_step() const { return _step == step::group_fact ? step::match_fact_having : step::match_mix; }

std::string group::output_name(const query::expr& e) {
    // A column named _id must not take the place of the group key.
    const std::string base = e.repr() == "_id" ? "||_id" : e.repr();
    return utils::unique_name(_names, base);
}

void group::keep_dimension_names() {
    // The dimensions' documents are joined after this grouping, so their fields keep the
    // names they have; only the fact's documents change shape here.
    for (const auto& entry : _tree._atoms) {
        const query::expr& e = *entry.second.expression;
        if (!e.is_fact_only() && _projected.exists(e) && !_projected.already_projected(e)) {
            _projected.project_as(e, lh(e));
        }
    }
}

void group::split_row_conditions() {
    query::expr::exprs& conditions = _picker.get_to_match(step::match_mix);
    query::expr::exprs rows;
    query::expr::exprs of_groups;
    for (const auto& c : conditions) (_tree.tests_groups(c) ? of_groups : rows).push_back(c);
    if (rows.empty()) return;
    // A condition without aggregate holds for rows, not for groups: it is matched before
    // the grouping, under the names the rows have.
    conditions = rows;
    match before(step::match_mix, _tree, _picker, _projected);
    before.build();
    _row_match.append(bsoncxx::builder::concatenate(before.view()));
    conditions = of_groups;
}

void group::append_having(sub_document doc, bool implied) {
    match having(having_step(), _tree, _picker, _projected);
    having.build();
    if (having.view().empty()) return;
    if (implied && _picker.get_contains_window()) {
        throw syntax_error("cannot have a WINDOW with having and no GROUP");
    }
    doc.append(kvp("$having", bsoncxx::types::b_document{having.view()}));
}

void group::append_to(mongocxx::pipeline& pipeline) {
    if (!_row_match.view().empty()) pipeline.match(_row_match.view());
    if (!empty()) pipeline.group(_group->view());
}

bool group::empty() const { return !_group || _group->view().empty(); }

}  // namespace tarnelsql::stage
