// IN, = ANY and NOT IN subqueries as the server's subquery operand {"$ns", "$q", "$p"}.

#include "check.h"
#include "exception.h"
#include "pipeline.h"
#include "projected.h"
#include "query/tree.h"
#include "session.h"
#include "stage/picker.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;

}  // namespace

void stage::check_subselect(const query::expr& e) const {
    const auto sub = e.subselect();
    QL_CHECK(sub, "IN subquery without its query");
    const query::tree& t = *sub;
    // "$ns" holds a name only: the server looks it up in the aggregation's own database, that
    // of the table the pipeline reads (through a derived table, its innermost one).
    const query::tree* reader = &_tree;
    while (reader->_subquery_from) reader = reader->_subquery_from.get();
    const std::string current = _tree.get_session().database_name();
    if (t.fact().backend_db(current) != reader->fact().backend_db(current)) {
        throw not_supported("IN subquery on table `" + t.fact().db + "`.`" + t.fact().name +
                            "` of another database than the fact table's");
    }
    // The description names one collection, one early match and one projected field;
    // anything more would be dropped without a word.
    if (t._subquery_from) throw not_supported("Derived table in an IN subquery");
    if (!t._dimensions.empty()) throw not_supported("Join in an IN subquery");
    if (!t._group_key_list.empty()) throw not_supported("GROUP BY in an IN subquery");
    if (t._atoms_has_agg) throw not_supported("Aggregate in an IN subquery");
    if (t._distinct) throw not_supported("DISTINCT in an IN subquery");
    if (t.has_window) throw not_supported("Window function in an IN subquery");
    if (t._select_list.empty() || !t._select_list.front().expression->is_field()) {
        throw not_supported("IN subquery whose select item is not a column");
    }
    for (const auto& f : t._filters) {
        if (f.expression()->test_clause(query::expr::HAVING)) throw not_supported("HAVING in an IN subquery");
        // A correlated condition reads as a join condition to the outer table.
        if (f.is_join()) {
            throw not_supported("Condition of an IN subquery that is not a plain condition on its own table");
        }
    }
    const picker sub_picker(t, false);
    for (const step s : steps()) {
        if (s == step::early_match || s == step::join || s == step::join_selector) continue;
        if (!sub_picker.get_filters(s).empty()) {
            throw not_supported("Condition of an IN subquery that is not a plain condition on its own table");
        }
    }
}

void stage::build_subselect(sub_document doc, const query::expr& e, const std::string& func) {
    QL_CHECK(func == "$in" || func == "$nin", func + " subselect");
    check_subselect(e);
    pipeline sub(_tree.get_session(), *e.subselect());
    if (_projection_expr) {
        doc.append(kvp(func, [&](sub_array arr) {
            append_arg(arr, e.args_begin());
            arr.append([&](sub_document query) {
                query.append(kvp("$query", [&](sub_document description) { sub.build_subselect(description); }));
            });
        }));
        return;
    }
    const std::string key = checked_lh(*e.arg(0));
    doc.append(kvp(key, [&](sub_document inner) {
        inner.append(kvp(func, [&](sub_document description) { sub.build_subselect(description); }));
        // NULL NOT IN a subquery with rows is NULL, never true: no null or missing field.
        if (func == "$nin") inner.append(kvp("$ne", bsoncxx::types::b_null{}));
    }));
}

}  // namespace tarnelsql::stage
