#include "stage/join.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "check.h"
#include "exception.h"
#include "log.h"
#include "pipeline.h"
#include "projected.h"
#include "query/filter.h"
#include "query/tree.h"
#include "session.h"
#include "utils/text.h"

namespace tarnelsql::stage {

using bsoncxx::builder::basic::kvp;

namespace {

// The star reports' joins take 200 to 700 bytes.
constexpr std::uint32_t join_bytes = 1024;

std::string printed(const query::filter& f) {
    using ::operator<<;
    std::ostringstream out;
    out << f;
    return out.str();
}

}  // namespace

join::join(const query::tree& tree, picker& picker, projected& projected) : stage(step::join, tree, picker, projected) {
    push_fact(tree.fact());
}

stage& join::build() {
    LOG(DEBUG) << "Building " << to_string();
    for (const auto& dimension : _tree._dimensions) check_database(dimension);
    const query::collection fact = _tree.fact();
    const picker::joined_t& dimensions = _picker.get_joined(fact);
    // A join of a few dimensions takes a few hundred bytes: one buffer from the start
    // instead of doubling from the builder's inline bytes.
    if (!dimensions.empty()) _join.reserve(join_bytes);
    build_inner(_join, fact, dimensions, true);
    check_all_seen();
    // Later stages read names without an implied alias.
    pop_fact();
    return *this;
}

void join::append_to(mongocxx::pipeline& pipeline) {
    if (!_join.view().empty()) dialect::join(pipeline, _join.view());
}

void join::check_database(const query::collection& dimension) const {
    // The server reads the aggregate's collection in the current database when the
    // statement names none or the information schema.
    const std::string current = _tree.get_session().database_name();
    if (dimension.backend_db(current) != _tree.fact().backend_db(current)) {
        throw not_supported("Joining table `" + dimension.db + "`.`" + dimension.name +
                            "` of another database than the fact table's");
    }
}

void join::check_all_seen() const {
    std::string missing;
    int count = 0;
    for (const auto& dimension : _tree._dimensions) {
        if (std::find(_seen.begin(), _seen.end(), dimension) != _seen.end()) continue;
        if (count++) missing += ", ";
        missing += "`" + dimension.alias + "`";
    }
    if (!count) return;
    throw syntax_error(std::string("Unrestricted cross joins not supported: Dimension ") +
                       (count == 1 ? "table " : "tables ") + missing + " cannot be matched to the fact table `" +
                       _tree.fact().alias + "`");
}

void join::build_inner(sub_document doc, const query::collection& fact, const picker::joined_t& dimensions, bool top) {
    if (dimensions.empty()) return;
    _seen.insert(_seen.end(), dimensions.begin(), dimensions.end());
    doc.append(kvp("$joined", [&](sub_document inner) { joined(inner, dimensions); }));
    doc.append(kvp("$match", [&](sub_array arr) { match(arr, fact); }));
    append_outer(doc, fact);
    append_selector(doc, dimensions);
    for (const auto& dimension : dimensions) {
        const picker::joined_t& below = _picker.get_joined(dimension);
        if (below.empty()) continue;
        doc.append(kvp(dimension.alias, [&](sub_document inner) { build_inner(inner, dimension, below, false); }));
    }
    if (!top) return;
    doc.append(kvp("$project", [&](sub_document inner) { project(inner); }));
    _projected.mark_available();
    append_having(doc);
}

void join::joined(sub_document doc, const picker::joined_t& dimensions) const {
    for (const auto& dimension : dimensions) {
        // The alias is a key here and a "$" reference later.
        const std::string& alias = dimension.alias;
        if (!alias.empty() && alias[0] == '$') throw not_supported("Name '" + alias + "' beginning with '$'");
        if (alias.find('\0') != std::string::npos) throw not_supported("Table alias holding a NUL character");
        // A dot would split the alias into a path.
        if (alias.find('.') != std::string::npos) throw not_supported("Table alias '" + alias + "' holding a '.'");
        doc.append(kvp(alias, dimension.full_name()));
    }
}

void join::match(sub_array arr, const query::collection& c) {
    push_fact(c);
    range_map_t ranges;
    _picker.for_each_filter(step::join, c, [&](const query::filter& f) {
        QL_CHECK(f.is_join(), "Unable to $match on a non-join filter: " + printed(f));
        const query::expr& condition = *f.expression();
        if (condition.get_type() != query::expr::type::FUNC_EQ) {
            build_range(f, c, ranges);
            return;
        }
        const auto& self = f.this_side(c);
        const auto& other = f.other_side(self);
        if (self->is_field() && other->is_field()) {
            arr.append([&](sub_document doc) { append_kvp(doc, checked_lh(*self), *other); });
        } else {
            // The level's own side first.
            const auto eq = std::make_shared<const query::expr>(condition, query::expr::type::FUNC_EQ,
                                                                query::expr::exprs{self, other});
            arr.append([&](sub_document doc) { append_func_args(doc, *eq); });
        }
    });
    append_ranges(arr, ranges);
    pop_fact();
}

void join::append_outer(sub_document doc, const query::collection& c) const {
    const picker::aliases& outer = _picker.get_outer(c);
    if (outer.empty()) return;
    doc.append(kvp("$outer", [&](sub_array arr) {
        for (const auto& alias : outer) arr.append(alias);
    }));
}

void join::append_selector(sub_document doc, const picker::joined_t& dimensions) {
    // The dimensions with conditions, in collection order: the order of "$selector".
    std::vector<std::pair<const query::collection*, query::expr::exprs>> selectors;
    for (const auto& dimension : dimensions) {
        query::expr::exprs conditions;
        _picker.for_each_filter(step::join_selector, dimension,
                                [&conditions](const query::filter& f) { conditions.push_back(f.expression()); });
        if (!conditions.empty()) selectors.emplace_back(&dimension, std::move(conditions));
    }
    std::sort(selectors.begin(), selectors.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    // Written as query operators on the dimension's own documents, whose fields have their
    // own paths there: not the names the join gives them, nor a grouping's names.
    const step saved = _step;
    _step = step::join_selector;
    // mark_available replaces the available entries: the stage needs only the pending ones.
    projected names = _projected.pending_only();
    std::swap(names, _projected);
    for (const auto& [dimension, conditions] : selectors) {
        for (const auto& condition : conditions) name_own_fields(*condition);
    }
    _projected.mark_available();
    if (!selectors.empty()) {
        doc.append(kvp("$selector", [&](sub_document inner) {
            for (const auto& [dimension, conditions] : selectors) {
                push_fact(*dimension);
                inner.append(
                    kvp(dimension->alias, [&](sub_document member) { append_and_present(member, conditions, false); }));
                pop_fact();
            }
        }));
    }
    _projected = std::move(names);
    _step = saved;
}

void join::name_own_fields(const query::expr& e) {
    if (e.is_field()) _projected.project_as(e, e.get_field_name());
    for (const auto& argument : e.args()) name_own_fields(*argument);
}

void join::project(sub_document doc) {
    bool star_items = false;
    for (const auto& item : _tree._select_list) star_items = star_items || item.internal;
    bool star = false;
    std::set<std::string> used;
    for (const auto& e : _picker.get_project_expressions(step::join)) {
        if (e->is_type_agg()) {
            // Computed by the grouping on the fact before the join, under the name it recorded.
            const std::string key = utils::unique_name(used, e->canonical_name());
            doc.append(kvp(key, _projected.exists(*e) ? _projected.rh(*e) : "$" + key));
            _projected.project_as(*e, key);
        } else if (_tree.is_dimension(e->get_collection())) {
            check_field_name(*e);
            const std::string key = utils::unique_name(used, e->canonical_name());
            doc.append(kvp(key, e->get_reference()));
            _projected.project_as(*e, key);
        } else if (e->is_field() && e->value() == "$_id") {
            // the fact's own _id column is not passed on; an item only named _id is
        } else if (!star_items) {
            const std::string key = utils::unique_name(used, e->repr());
            append_kvp(doc, key, *e);
            _projected.project_as(*e, key);
        } else {
            if (!star) {
                doc.append(kvp("*", 1));
                star = true;
            }
            // "*" passes the fact's fields on under the paths they have now.
            _projected.project_as(*e, lh(*e));
        }
    }
}

void join::append_having(sub_document doc) {
    const step saved = _step;
    _step = step::join_having;
    std::set<query::filter> having;
    _picker.for_each_filter(step::join_having, [&having](const query::filter& f) {
        // Tested after the join, it would drop the rows the outer join keeps without a match.
        if (f.is_join() && f.outer()) throw not_supported("LEFT JOIN condition that closes a cycle of join conditions");
        having.insert(f);
    });
    if (!having.empty()) {
        query::expr::exprs conditions;
        for (const auto& f : having) conditions.push_back(f.expression());
        doc.append(kvp("$having", [&](sub_document inner) { append_and_present(inner, conditions); }));
    }
    _step = saved;
}

void join::push_fact(const query::collection& c) { _projected.imply(c.alias); }

void join::pop_fact() { _projected.imply(""); }

}  // namespace tarnelsql::stage
