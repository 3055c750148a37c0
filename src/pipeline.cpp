#include "pipeline.h"

#include <limits>
#include <ostream>
#include <sstream>

#include "bsoncxx/builder.h"
#include "check.h"
#include "exception.h"
#include "json.h"
#include "log.h"
#include "query/tree.h"
#include "session.h"
#include "stage/group.h"
#include "stage/join.h"
#include "stage/match.h"
#include "stage/out.h"
#include "stage/project.h"
#include "stage/sort.h"
#include "stage/union_values.h"
#include "stage/unwind.h"
#include "stage/window.h"
#include "utils/text.h"

namespace tarnelsql {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;

namespace {

// The information-schema field names are fixed texts of ours; a "$" would make an operator.
void check_field(const std::string& field) {
    QL_CHECK(field.empty() || field[0] != '$', "field to match " + field + " must not begin with a '$'");
}

// Removes the white space at the end of `text`, but none before `from`.
void trim_right(std::string& text, std::size_t from) {
    const auto end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos || end < from ? from : end + 1);
}

}  // namespace

pipeline::pipeline(const session& session, const query::tree& tree)
    : _session(&session), _tree(&tree), _picker(tree, session.group_first != 0) {
    for (const auto& entry : tree._atoms) {
        const auto& e = entry.second.expression;
        if (e->is_field()) _projected.project_as(*e, e->get_field_name());
    }
    _projected.mark_available();
}

void pipeline::set_optimizer(bool optimizer) {
    if (!optimizer) dialect::disable_optimizer(_pipeline);
}

void pipeline::build_simple_match(const std::string& field, const std::string& value) {
    check_field(field);
    _pipeline.match(make_document(kvp(field, value)));
}

void pipeline::build_regex_match(const std::string& field, const std::string& value) {
    check_field(field);
    // A regular expression of the server ends at its first NUL.
    if (value.find('\0') != std::string::npos) throw not_supported("LIKE pattern holding a NUL character");
    _pipeline.match(make_document(kvp(field, bsoncxx::types::b_regex(value, "i"))));
}

void pipeline::build_dual() { _pipeline.limit(1); }

void pipeline::build_pipeline() {
    LOG(DEBUG) << "Building " << (_is_subquery ? "subquery" : "main query") << " pipeline";
    if (_tree->_subquery_from) build_derived_table();

    build_match(stage::step::early_match);
    build_unwind();
    build_match(stage::step::match_fact_where);
    build_group(stage::step::group_fact);
    build_join();
    // Without a grouping after the join, the mix conditions get a match of their own.
    if (!build_group(stage::step::group_mix)) build_match(stage::step::match_mix);
    build_window();
    build_sort(stage::step::sort);
    if (!_picker.use_distinct_stage) {
        build_skip();
        build_limit();
    }
    build_project();
    if (_picker.use_distinct_stage) {
        // Skip and limit count distinct rows.
        build_distinct();
        build_skip();
        build_limit();
    }
    if (_tree->_union_member) build_union_values();
    build_out();
}

void pipeline::build_union_values() {
    // The member's rows hold its items under their positions, whatever stages made them.
    tarnelsql::projected output;
    for (std::size_t i = 0; i < _tree->_select_list.size(); ++i) {
        output.project_as(*_tree->_select_list[i].expression, utils::get_field_name(static_cast<int>(i)));
    }
    output.mark_available();
    stage::union_values(*_tree, _picker, output).build().append_to(_pipeline);
}

void pipeline::build_union_pipeline() {
    build_sort(stage::step::uunion);
    build_skip();
    build_limit();
    if (!_tree->has_out()) {
        build_project_all();
        return;
    }
    // INSERT ... SELECT with UNION: the rows are appended once, here.
    build_project();
    build_out();
}

void pipeline::build_subselect(bsoncxx::builder::basic::sub_document doc) {
    if (_tree->_limit) throw not_supported("LIMIT in a subquery");
    if (_tree->_select_list.empty()) throw not_supported("Subquery without select list");
    doc.append(kvp("$ns", _tree->_collection.name));
    stage::match match(stage::step::early_match, *_tree, _picker, _projected);
    match.build();
    doc.append(kvp("$q", bsoncxx::types::b_document{match.view()}));
    // The column the item reads, not the alias it is shown under.
    doc.append(kvp("$p", _tree->_select_list.front().expression->get_field_name()));
}

void pipeline::build_derived_table() {
    LOG(DEBUG) << "┌─ Build subquery";
    pipeline inner(*_session, *_tree->_subquery_from);
    inner._is_subquery = true;
    inner.build_pipeline();
    // The stages appended so far (optimizer switch, information-schema matches, the dual
    // limit) stay at the head: they belong to the statement, not to the outer SELECT.
    for (const auto& stage : inner.view()) _pipeline.append_stage(stage.get_document().value);
    _derived_stages = 0;
    for (const auto& stage : view()) {
        static_cast<void>(stage);
        ++_derived_stages;
    }
    _projected = inner._projected;
    // The derived table's columns are read under the names its SELECT wrote, dots and all
    // (not under their canonical names, which spell a dot "__"); the tables joined to it keep
    // the names their fields had at the start.
    _projected.project_all();
    for (const auto& entry : _tree->_atoms) {
        const auto& e = entry.second.expression;
        if (!e->is_field()) continue;
        const bool joined = !e->is_fact_only() && !_tree->_dimensions.empty();
        if (joined || (e->is_fact_only() && !_projected.exists(*e))) _projected.project_as(*e, e->get_field_name());
    }
    _projected.mark_available();
    LOG(DEBUG) << "└─ Subquery done";
}

void pipeline::build_match(stage::step step) {
    stage::match(step, *_tree, _picker, _projected).build().append_to(_pipeline);
}

void pipeline::build_window() { stage::window(*this, *_tree, _picker, _projected).build().append_to(_pipeline); }
void pipeline::build_join() { stage::join(*_tree, _picker, _projected).build().append_to(_pipeline); }
bool pipeline::build_group(stage::step step) {
    stage::group group(step, *_tree, _picker, _projected);
    group.build().append_to(_pipeline);
    return !group.empty();
}

void pipeline::build_unwind() { stage::unwind(*_tree, _picker, _projected).build().append_to(_pipeline); }

void pipeline::build_sort(stage::step step) {
    stage::sort(step, *_tree, _picker, _projected).build().append_to(_pipeline);
}

void pipeline::build_project() { stage::project(*this, *_tree, _picker, _projected).build().append_to(_pipeline); }

void pipeline::build_out() { stage::out(*this, *_tree, _picker, _projected).build().append_to(_pipeline); }

void pipeline::append_count(const char* stage, std::uint64_t n) {
    constexpr std::uint64_t int32_end = std::uint64_t{1} << 31;
    constexpr auto int64_max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (n < int32_end)
        _pipeline.append_stage(make_document(kvp(stage, static_cast<std::int32_t>(n))));
    else  // from 2^63 on: no limit
        _pipeline.append_stage(make_document(kvp(stage, static_cast<std::int64_t>(n < int64_max ? n : int64_max))));
}

void pipeline::build_skip() {
    if (_tree->_skip) append_count("$skip", *_tree->_skip);
}

void pipeline::build_limit() {
    if (_tree->_limit) append_count("$limit", *_tree->_limit);
}

void pipeline::build_distinct() {
    if (_picker.use_distinct_stage) dialect::distinct(_pipeline);
}

void pipeline::build_project_all() {
    if (empty()) _pipeline.project(make_document(kvp("*", 1), kvp("_id", 0)));
}

bool pipeline::empty() const { return view().empty(); }

bool pipeline::has_group() const {
    std::size_t position = 0;
    for (const auto& stage : view()) {
        if (position++ < _derived_stages) continue;
        const auto doc = stage.get_document().value;
        if (doc.find("$group") != doc.end()) return true;
    }
    return false;
}

std::string pipeline::to_string() const {
    std::string text;
    append_to(text);
    return text;
}

void pipeline::append_to(std::string& text) const {
    const auto stages = view();
    // The printed text is a few times the size of the BSON; one allocation holds most pipelines.
    text.reserve(text.size() + 4 * stages.length());
    bool first = true;
    for (const auto& stage : stages) {
        if (!first) text += ",\n";
        first = false;
        const std::size_t from = text.size();
        append_json(text, stage.get_document().value);
        trim_right(text, from);
        text += '\n';
    }
}

std::string pipeline::database() const { return _session->database_name(); }

std::string pipeline::collection() const { return _tree->_collection.name; }

std::ostream& operator<<(std::ostream& os, const pipeline& p) { return os << p.to_string(); }

}  // namespace tarnelsql
