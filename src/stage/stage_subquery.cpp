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
using bsoncxx::types::b_null;

// The subquery's values, bound once by "$let".
const char* const values = "$$values";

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
    if (_projection_expr) {
        // Its value, as MySQL's: TRUE, FALSE or NULL.
        const bool negated = func == "$nin";
        return write_subselect(doc, e, [&](sub_document body) {
            body.append(kvp("$cond", [&](sub_array outer) {
                outer.append([&](sub_document when) { write_in_subselect(when, e, !negated); });
                outer.append(true);
                outer.append([&](sub_document otherwise) {
                    otherwise.append(kvp("$cond", [&](sub_array inner) {
                        inner.append([&](sub_document when) { write_in_subselect(when, e, negated); });
                        inner.append(false);
                        inner.append(b_null{});
                    }));
                });
            }));
        });
    }
    // NOT IN is false only where the subquery holds no NULL: never a query operator.
    QL_CHECK(func == "$in", "NOT IN subquery in query form");
    pipeline sub(_tree.get_session(), *e.subselect());
    const std::string key = checked_lh(*e.arg(0));
    doc.append(kvp(key, [&](sub_document inner) {
        inner.append(kvp(func, [&](sub_document description) { sub.build_subselect(description); }));
        // The server's "$in" matches a null or missing field to a NULL value of the subquery.
        inner.append(kvp("$ne", b_null{}));
    }));
}

void stage::append_subselect_truth(sub_document doc, const query::expr& e, bool holds) {
    check_subselect(e);
    if (inside_expression())
        return write_subselect(doc, e, [&](sub_document body) { write_in_subselect(body, e, holds); });
    if (holds && e.is_query_operator(_projected)) {
        const bool was_projection = _projection_expr;
        _projection_expr = false;
        build_subselect(doc, e, "$in");
        _projection_expr = was_projection;
        return;
    }
    doc.append(kvp("$expr", [&](sub_document inner) {
        const bool was_projection = _projection_expr;
        _projection_expr = true;
        ++_build_expr_level;
        write_subselect(inner, e, [&](sub_document body) { write_in_subselect(body, e, holds); });
        --_build_expr_level;
        _projection_expr = was_projection;
    }));
}

void stage::write_subselect(sub_document doc, const query::expr& e, const std::function<void(sub_document)>& body) {
    pipeline sub(_tree.get_session(), *e.subselect());
    doc.append(kvp("$let", [&](sub_document let) {
        let.append(kvp("vars", [&](sub_document vars) {
            vars.append(kvp("values", [&](sub_document query) {
                query.append(kvp("$query", [&](sub_document description) { sub.build_subselect(description); }));
            }));
        }));
        let.append(kvp("in", body));
    }));
}

void stage::write_in_subselect(sub_document doc, const query::expr& e, bool holds) {
    const auto tested_in = [&](sub_document in) {
        in.append(kvp("$in", [&](sub_array arr) {
            append_arg(arr, e.args_begin());
            arr.append(values);
        }));
    };
    const auto tested_present = [&](sub_document present) { write_null_test(present, e.args_begin(), false); };
    doc.append(kvp("$and", [&](sub_array all) {
        if (holds) {
            // TRUE: the value is not NULL and equals one of the subquery's.
            all.append(tested_present);
            all.append(tested_in);
            return;
        }
        // FALSE: no value equals it and none is NULL, and it is not NULL itself unless the
        // subquery has no row.
        all.append([&](sub_document no) { no.append(kvp("$not", [&](sub_array arr) { arr.append(tested_in); })); });
        all.append([&](sub_document no) {
            no.append(kvp("$not", [&](sub_array arr) {
                arr.append([&](sub_document in) {
                    in.append(kvp("$in", [&](sub_array pair) {
                        pair.append(b_null{});
                        pair.append(values);
                    }));
                });
            }));
        });
        all.append([&](sub_document either) {
            either.append(kvp("$or", [&](sub_array any) {
                any.append(tested_present);
                any.append([&](sub_document empty) {
                    empty.append(kvp("$eq", [&](sub_array pair) {
                        pair.append([&](sub_document size) { size.append(kvp("$size", values)); });
                        pair.append(0);
                    }));
                });
            }));
        });
    }));
}

}  // namespace tarnelsql::stage
