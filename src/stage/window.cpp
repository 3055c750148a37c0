#include "stage/window.h"

#include <cstdint>
#include <stdexcept>

#include "check.h"
#include "exception.h"
#include "log.h"
#include "pipeline.h"
#include "projected.h"
#include "query/tree.h"
#include "stage/picker.h"
#include "utils/text.h"

namespace tarnelsql::stage {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;

namespace {

// The offset as written: a text in quotes, so that '2' does not read as the number 2.
std::string offset_text(const query::expr& offset) {
    const std::string text = utils::oneline(offset.get_name());
    return offset.get_type() == type::STRING ? "'" + text + "'" : text;
}

}  // namespace

window::window(const pipeline& pipeline, const query::tree& tree, picker& picker, projected& projected)
    : stage(step::window, tree, picker, projected), _pipeline(pipeline) {}

stage& window::build() {
    LOG(DEBUG) << "Building " << to_string();
    const query::select_list_t& windows = _picker.get_window_functions();
    if (windows.empty()) return *this;
    // The query model refuses a second window function in one select list; a derived table's
    // window column read through * beside a window of the outer query still meets one here.
    if (windows.size() > 1) throw not_supported("More than one window function");
    if (!_tree.has_window) {
        // The select list shows the items of a derived table (SELECT * FROM (...) d), whose
        // own pipeline computed the window: the final projection reads them by name.
        _picker.set_project_override();
        return *this;
    }
    const query::select_list_item& item = windows.front();
    _tree.has_window = true;
    build_window(*item.expression);
    return *this;
}

void window::append_to(mongocxx::pipeline& pipeline) {
    if (!_window.view().empty()) dialect::window(pipeline, _window.view());
}

void window::build_window(const query::expr& exp) {
    LOG(DEBUG) << "Building window expression";
    // The stage writes "_id": 0 itself; an _id passed on from before would name it twice.
    _projected.unproject("_id");
    _window.append(kvp("$analyze",
                       [&](sub_array analyze) { analyze.append([&](sub_document doc) { build_analyze(doc, exp); }); }));
    _window.append(kvp("$project", [&](sub_document doc) { build_project(doc); }));
    _projected.mark_available();
}

void window::build_analyze(sub_document doc, const query::expr& exp) {
    const query::expr::const_pointer window_function = exp.get_contained_window();
    QL_CHECK(window_function && window_function->arg_count() != 0, "window expression with no arguments");
    const std::string name = output_name(exp.get_name(), _tree.get_window_position());
    claim(name);
    doc.append(kvp(name, [&](sub_document function) { build_expr(function, *window_function->arg(0)); }));
    _projected.project_as(*window_function, name);

    bsoncxx::builder::basic::document over;
    build_over(over, *window_function);
    if (!over.view().empty()) doc.append(kvp("$over", over.view()));
}

void window::build_over(sub_document doc, const query::expr& window_function) {
    const query::expr::window_spec& over = window_function.get_window_spec();
    if (!over._order_list.empty()) {
        doc.append(kvp("$orderBy", [&](sub_array order) {
            for (const auto& [key, ascending] : over._order_list) {
                const query::expr::exprs operand{key};
                append_args(order, operand.begin(), operand.end());
                order.append(ascending ? 1 : -1);
            }
        }));
    }
    if (!over._key_list.empty()) {
        doc.append(kvp("$partitionBy", [&](sub_document partition) {
            // A document holds each key once: a repeated key partitions nothing further.
            std::set<std::string> identities;
            std::set<std::string> names;
            for (const auto& key : over._key_list) {
                const query::expr& e = *key.expression;
                if (!identities.insert(e.key()).second) continue;
                const std::string name = utils::unique_name(names, e.canonical_name());
                check_name(name);
                append_kvp(partition, name, e);
            }
        }));
    }
    const query::expr::bound& start = over._top_bound;
    const query::expr::bound& end = over._bottom_bound;
    if (start.get_precedence() != query::expr::ENPRED_NONE || end.get_precedence() != query::expr::ENPRED_NONE) {
        doc.append(kvp(over.get_frame_name(), [&](sub_array frame) {
            build_range(frame, start);
            build_range(frame, end);
        }));
    }
}

void window::build_range(sub_array range, const query::expr::bound& bound) {
    const auto precedence = bound.get_precedence();
    if (precedence == query::expr::ENPRED_NONE || precedence == query::expr::ENPRED_CURRENT) {
        range.append("$currentRow");
        return;
    }
    const query::expr::const_pointer offset = bound.get_offset();
    if (!offset) {
        range.append("$unbounded");
        return;
    }
    if (!offset->is_constant() || offset->get_type() != type::INT)
        throw syntax_error("Cannot handle " + offset_text(*offset) + " as a bound frame - must be an integer");
    const std::int64_t n = std::stol(offset->repr());
    range.append(static_cast<std::int64_t>(precedence == query::expr::ENPRED_PRECEDING ? -n : n));
}

void window::build_project(sub_document doc) {
    int counter = 0;
    for (const auto& item : _tree._select_list) {
        const query::expr& e = *item.expression;
        const std::string name = output_name(item.alias, counter++);
        if (e.is_window()) continue;
        claim(name);
        build_project_expr(doc, e, name);
    }
    bool carried = false;
    for (const auto& e : _picker.get_project_expressions(step::window)) {
        // An aggregate of the grouping that a later step reads is carried like a field;
        // one no grouping computed is the window function's own.
        if (e->is_type_agg() && !_projected.exists(*e)) continue;
        const std::string position_name = output_name(e->get_name(), counter++);
        // A value the select items carry already is read from there.
        if (e->is_window() || _projected.already_projected(*e)) continue;
        carried = build_project_expr(doc, *e, claim_free(position_name)) || carried;
    }
    if (!_names.count("_id")) doc.append(kvp("_id", 0));
    // A value carried for sorting must not reach the distinct rows nor the output
    // collection: the final projection then keeps the select items only.
    if (carried && (_picker.use_distinct_stage || _tree.has_out())) _picker.set_project_override();
}

bool window::build_project_expr(sub_document doc, const query::expr& expr, const std::string& field_name) {
    if (_projected.exists(expr)) {
        check_field_name(expr);
        doc.append(kvp(field_name, _projected.rh(expr)));
    } else if (expr.is_field()) {
        check_field_name(expr);
        doc.append(kvp(field_name, expr.value(0)));
    } else if (expr.is_constant()) {
        doc.append(kvp(field_name, [&](sub_document literal) { append_kvp(literal, "$literal", expr); }));
    } else if (expr.is_type_agg()) {
        // Only a group stage before this one can provide it.
        throw not_supported("Aggregate " + utils::oneline(expr.get_name()) + " beside a window function");
    } else {
        LOG(DEBUG) << "building it";
        doc.append(kvp(field_name, [&](sub_document value) { build_expr(value, expr); }));
    }
    // Computed values too: later stages read them here instead of computing them again
    // from fields this projection may not carry.
    _projected.project_as(expr, field_name);
    return true;
}

std::string window::output_name(const std::string& name, int position) const {
    return build_field_name(name, position, _pipeline.is_subquery());
}

void window::claim(const std::string& name) {
    check_path(name);
    if (!_names.insert(name).second) throw not_supported("Two output fields named '" + name + "'");
}

std::string window::claim_free(const std::string& name) {
    check_path(name);
    return utils::unique_name(_names, name);
}

void window::build_aggregation_function(sub_document doc, const query::expr& e) {
    QL_CHECK(e.arg_count() != 0, "window " + func_name(e) + " with no arguments");
    doc.append(kvp(func_name(e), [&](sub_array operands) {
        for (auto it = e.args_begin(); it != e.args_end(); ++it) {
            if (reads_number(e, it)) {
                append_number(operands, it);
            } else {
                append_arg(operands, it);
            }
        }
    }));
}

void window::build_agg_count(sub_document doc, const query::expr& e) {
    QL_CHECK(e.arg_count() != 0, "window $count with no arguments");
    if (e.arg(0)->get_type() == type::ASTERISK) {
        doc.append(kvp("$count", std::int32_t{1}));
        return;
    }
    build_aggregation_function(doc, e);
}

void window::build_count_distinct(sub_document, const query::expr&) {
    throw not_supported("COUNT DISTINCT as a window function");
}

}  // namespace tarnelsql::stage
