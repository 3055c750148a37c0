#include "stage/project.h"

#include <set>

#include "exception.h"
#include "log.h"
#include "pipeline.h"
#include "projected.h"
#include "query/tree.h"
#include "query/union_type.h"
#include "stage/picker.h"
#include "utils/text.h"

namespace tarnelsql::stage {

using bsoncxx::builder::basic::kvp;

namespace {

// The backend cannot write a document that holds a path and a path below it ("a" and "a.b").
void check_nesting(const std::set<std::string>& names) {
    for (const std::string& name : names) {
        for (auto dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
            const std::string above = name.substr(0, dot);
            if (names.count(above)) throw not_supported("Output fields named '" + above + "' and '" + name + "'");
        }
    }
}

}  // namespace

project::project(const pipeline& pipeline, const query::tree& tree, picker& picker, projected& projected)
    : stage(step::project, tree, picker, projected), _pipeline(pipeline) {}

stage& project::build() {
    LOG(DEBUG) << "Building " << to_string();
    if (_tree.is_union()) {
        build_union_names();
        return *this;
    }
    const query::select_list_t& list = _picker.get_select_list(_tree);
    const bool star_by_position = _tree.star_by_position();
    bool ordinary = false;
    for (const auto& item : list) ordinary = ordinary || !item.internal || star_by_position;
    // After other stages, a bare * passes documents through unchanged; a derived table's
    // items are read by their names, which a join or a grouping has changed.
    if (!_pipeline.empty() && !ordinary && (!_pipeline.is_subquery() || list.empty())) return *this;

    const bool is_subquery = _pipeline.is_subquery();
    const bool by_alias = is_subquery || _tree.has_out();
    bool star = false;
    std::set<std::string> names;
    std::set<std::string> written;
    int position = 0;
    for (const auto& item : list) {
        const auto target =
            _tree.has_out() && !is_subquery ? _tree.out_type(static_cast<std::size_t>(position)) : std::nullopt;
        const std::size_t index = static_cast<std::size_t>(position);
        const std::string name = build_field_name(item.alias, position++, is_subquery);
        const query::expr& e = *item.expression;
        if (item.internal && !is_subquery && !star_by_position) {
            if (!star) {
                _project.append(kvp("*", 1));
                _projected.project_all();
                star = true;
            }
            continue;
        }
        if (by_alias) {
            check_path(name);
            // A document holds each key once; a second item of one name would be lost.
            if (!names.insert(name).second) throw not_supported("Two output fields named '" + name + "'");
        }
        if (_tree._union_member && index < _tree._union_types.size() &&
            query::writes_quotient_text(_tree._union_types[index], e)) {
            _project.append(kvp(name, [&](sub_document doc) { write_quotient_text(doc, e); }));
            written.insert(name);
        } else if (build_item(name, item.expression, target)) {
            written.insert(name);
        }
        _projected.project_as(e, name);
    }
    _output_keeps_dates = false;
    if (by_alias) check_nesting(names);
    // An item written as _id keeps it; excluding it as well would name _id twice.
    if (!star && !written.count("_id")) {
        _project.append(kvp("_id", 0));
        _projected.unproject("_id");
    }
    _projected.mark_available();
    return *this;
}

void project::build_union_names() {
    std::set<std::string> names;
    int position = 0;
    for (const auto& item : _tree._select_list) {
        const std::string& name = _tree.out_field_name(item.alias, static_cast<std::size_t>(position));
        check_path(name);
        if (!names.insert(name).second) throw not_supported("Two output fields named '" + name + "'");
        _project.append(kvp(name, "$" + utils::get_field_name(position++)));
    }
    check_nesting(names);
    if (!names.count("_id")) _project.append(kvp("_id", 0));
}

bool project::build_item(const std::string& name, const query::expr::const_pointer& item,
                         optional<bsoncxx::type> target) {
    const query::expr& e = *item;
    check_fields(e);
    // MySQL converts a written value to its column's type: a day is a date in a date field
    // and its text in a text field. A derived table's and a UNION member's rows are read on
    // by the pipeline, which takes a day as a date; the union makes its texts itself.
    _output_keeps_dates = target == bsoncxx::type::k_date || _pipeline.is_subquery() || _tree._union_member;
    if (target == bsoncxx::type::k_utf8 && e.is_day_only() && e.get_type() != query::expr::type::CAST_DATE) {
        build_day_text(name, e);
        return true;
    }
    if (target && build_written_conversion(name, item, *target)) return true;
    if (_projected.exists(e)) {
        _project.append(kvp(name, _projected.rh(e)));
        return true;
    }
    const bool plain = e.is_type_agg() || e.is_field();
    // Only a plain item is read by its canonical name.
    const std::string& canonical = e.canonical_name();
    if (plain && canonical == "_id" && _pipeline.has_group()) {
        _project.append(kvp(name, "$||_id"));
    } else if (plain && canonical == "_id" && _pipeline.is_subquery()) {
        // the derived table's own _id is not passed on
        return false;
    } else if (plain) {
        _project.append(kvp(name, "$" + canonical));
    } else if (e.is_constant()) {
        _project.append(kvp(name, [&](sub_document literal) { append_kvp(literal, "$literal", e); }));
    } else {
        _project.append(kvp(name, [&](sub_document doc) { build_expr(doc, e); }));
    }
    return true;
}

void project::build_day_text(const std::string& name, const query::expr& e) {
    _project.append(kvp(name, [&](sub_document doc) {
        doc.append(kvp("$dateToString", [&](sub_document inner) {
            if (_projected.exists(e)) {
                inner.append(kvp("date", _projected.rh(e)));
            } else if (e.is_type_agg() || e.is_field()) {
                inner.append(kvp("date", "$" + e.canonical_name()));
            } else {
                append_kvp(inner, "date", e);
            }
            inner.append(kvp("format", "%Y-%m-%d"));
        }));
    }));
}

void project::check_fields(const query::expr& e) const {
    // A reference is checked itself; the walk checks the columns, `e` first when it is one.
    if (e.is_field() && e.get_type() != query::expr::type::FIELD) check_field_name(e);
    check_columns(e);
}

void project::check_columns(const query::expr& e) const {
    if (e.get_type() == query::expr::type::FIELD) check_field_name(e);
    for (const auto& argument : e.args()) check_columns(*argument);
}

void project::append_to(mongocxx::pipeline& pipeline) {
    if (!_project.view().empty()) pipeline.project(_project.view());
}

}  // namespace tarnelsql::stage
