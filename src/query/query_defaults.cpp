// The rows the gateway knows without the backend: an aggregate over no rows (COUNT gives 0,
// the other aggregates NULL, the constants beside them their values), and a SELECT of values
// known before any pipeline runs.
#include <cstdint>

#include "bsoncxx/builder.h"
#include "query/query.h"
#include "query/tree.h"
#include "utils/text.h"

namespace tarnelsql::query {

namespace {

bool is_count(const expr& e) {
    return e.get_type() == expr::type::AGG_COUNT || e.get_type() == expr::type::AGG_COUNT_DISTINCT;
}

}  // namespace

std::optional<bsoncxx::document::value> query::default_row() const {
    using bsoncxx::builder::basic::kvp;
    if (_tree.is_union() || _tree._skip.value_or(0) > 0) return {};
    const tree& t = _tree.master();
    // Grouped rows, tested groups and skipped rows have no row of their own over no input.
    if (!t._group_key_list.empty() || t._skip.value_or(0) > 0 || t.has_window) return {};
    for (const auto& f : t._filters) {
        if (f.tests_groups()) return {};
    }
    bool aggregate = false;
    bsoncxx::builder::basic::document row;
    int position = 0;
    for (const auto& item : t._select_list) {
        const expr& e = *item.expression;
        const std::string name = utils::get_field_name(position++);
        if (e.is_type_agg()) {
            aggregate = true;
            if (is_count(e)) row.append(kvp(name, std::int64_t{0}));
        } else if (e.is_constant() && e.bson()) {
            row.append(kvp(name, *e.bson()));
        } else {
            return {};
        }
    }
    if (!aggregate) return {};
    return row.extract();
}

std::optional<bsoncxx::document::value> query::constant_row() const {
    using bsoncxx::builder::basic::kvp;
    if (_tree.is_union() || _tree._skip.value_or(0) > 0) return {};
    const tree& t = _tree.master();
    if (!t._filters.empty() || !t._group_key_list.empty() || t._skip.value_or(0) > 0 || t.has_window) return {};
    bsoncxx::builder::basic::document row;
    int position = 0;
    for (const auto& item : t._select_list) {
        const expr& e = *item.expression;
        if (!e.is_constant() || !e.bson()) return {};
        row.append(kvp(utils::get_field_name(position++), *e.bson()));
    }
    return row.extract();
}

}  // namespace tarnelsql::query
