// Conjunctions: side by side where the keys allow, conditions on one field merged into
// one operator document, the rest in one "$and" array. A document never holds a key twice.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "exception.h"
#include "json.h"
#include "log.h"
#include "projected.h"
#include "stage/stage.h"
#include "utils/secret_mask.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;

// True when no value occurs twice.
template <typename T>
bool all_distinct(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) == values.end();
}

// True for a non-empty array of documents whose member keys, cut to `n` characters, differ.
bool unique_keys(bsoncxx::array::view arr, std::size_t n) {
    if (arr.empty()) return false;
    std::vector<std::string_view> keys;
    for (const auto& element : arr) {
        if (element.type() != bsoncxx::type::k_document) return false;
        for (const auto& member : element.get_document().value) keys.push_back(member.key().substr(0, n));
    }
    return all_distinct(std::move(keys));
}

// True when no two members of `condition` share a key.
bool unique_member_keys(bsoncxx::document::view condition) {
    std::vector<std::string_view> keys;
    for (const auto& member : condition) keys.push_back(member.key());
    return all_distinct(std::move(keys));
}

// Operators merge into one document only when no kind occurs twice in the conjunction.
bool distinct_kinds(const query::expr::exprs& exprs) {
    std::vector<query::expr::type> kinds;
    kinds.reserve(exprs.size());
    for (const auto& e : exprs) kinds.push_back(e->get_type());
    return all_distinct(std::move(kinds));
}

bool begins_with(std::string_view text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The members of a conjunction in the order written, and one "$and" array for what
// cannot stand side by side; the array takes the place of the first condition put in it.
// Members are written straight into the document until the array begins.
class conjunction {
public:
    explicit conjunction(bsoncxx::builder::basic::sub_document doc) : _doc(doc) {}

    // Each member of `condition` side by side, when none of its keys is taken yet.
    bool try_flatten(bsoncxx::document::view condition) {
        std::size_t members = 0;
        for (const auto& member : condition) {
            if (member.key() == "$and" || used(member.key())) return false;
            ++members;
        }
        // Nor when the condition itself names a key twice.
        if (members > 1 && !unique_member_keys(condition)) return false;
        for (const auto& member : condition) add(member.key(), member.get_value());
        return true;
    }
    bool try_add(const std::string& key, bsoncxx::document::view merged) {
        if (key == "$and" || used(key)) return false;
        add(key, merged);
        return true;
    }
    void to_and(const bsoncxx::types::value& condition) {
        if (!_and) _and.emplace();
        _and->append(condition);
    }
    // The "$and" array and the members that came after it.
    void finish() {
        if (!_and) return;
        _doc.append(kvp("$and", _and->view()));
        if (_after) _doc.append(bsoncxx::builder::concatenate(_after->view()));
    }

private:
    bool used(std::string_view key) const { return std::binary_search(_used.begin(), _used.end(), key); }
    template <typename V>
    void add(std::string_view key, const V& value) {
        _used.emplace(std::lower_bound(_used.begin(), _used.end(), key), key);
        if (!_and) {
            _doc.append(kvp(key, value));
            return;
        }
        if (!_after) _after.emplace();
        _after->append(kvp(key, value));
    }

    bsoncxx::builder::basic::sub_document _doc;
    // the keys written so far, sorted
    std::vector<std::string> _used;
    optional<bsoncxx::builder::basic::array> _and;
    optional<bsoncxx::builder::basic::document> _after;
};

}  // namespace

std::vector<stage::keyed_condition> stage::group_exprs(const query::expr::exprs& exprs) const {
    std::vector<keyed_condition> keyed;
    keyed.reserve(exprs.size());
    for (const auto& e : exprs) {
        std::string key;
        if (e->is_simple()) {
            const auto field = e->arg_field_or_projected(_projected);
            if (field != e->args_end()) key = checked_lh(**field);
        }
        keyed.push_back({std::move(key), keyed.size(), e.get()});
    }
    // By key, each key's conditions in the order given.
    std::sort(keyed.begin(), keyed.end(), [](const keyed_condition& a, const keyed_condition& b) {
        const int order = a.key.compare(b.key);
        return order < 0 || (order == 0 && a.position < b.position);
    });
    return keyed;
}

void stage::append_and_inner(sub_document doc, const query::expr::exprs& exprs) {
    if (exprs.empty()) return;
    for (const auto& e : exprs) check_truth_operand(*e);
    bsoncxx::builder::basic::array arr;
    append_args(arr, exprs.begin(), exprs.end());
    const bool flatten = (is_match() || exprs.size() <= 1) && _build_expr_level == 0 && !_projection_expr &&
                         unique_keys(arr.view(), std::string::npos);
    if (!flatten) {
        doc.append(kvp("$and", arr.view()));
        return;
    }
    for (const auto& element : arr.view()) doc.append(bsoncxx::builder::concatenate(element.get_document().value));
}

void stage::append_condition(sub_array arr, const query::expr& condition) {
    // A truth value decided before any row is read: a query document holds it as "$expr".
    if (condition.get_type() == query::expr::type::BOOL && condition.bson()) {
        const bsoncxx::types::value truth = *condition.bson();
        arr.append([&](sub_document doc) { doc.append(kvp("$expr", truth)); });
        return;
    }
    append_operand(arr, condition);
}

void stage::append_and(sub_document doc, const query::expr::exprs& exprs) {
    if (exprs.empty()) return;
    if (_projection_expr) {
        append_and_inner(doc, exprs);
        return;
    }
    for (const auto& e : exprs) check_condition(*e);
    const auto keyed = group_exprs(exprs);

    conjunction out(doc);
    for (auto first = keyed.begin(), last = first; first != keyed.end(); first = last) {
        const std::string& key = first->key;
        last = std::find_if(first, keyed.end(), [&key](const keyed_condition& k) { return k.key != key; });
        const auto size = static_cast<std::size_t>(last - first);
        bsoncxx::builder::basic::array rendered;
        for (auto it = first; it != last; ++it) append_condition(rendered, *it->condition);
        const auto view = rendered.view();
        if (!key.empty() && size > 1 && distinct_kinds(exprs)) {
            bsoncxx::builder::basic::document merged;
            if (merge_field_group(merged, key, view) && out.try_add(key, merged.view())) continue;
            for (const auto& element : view) out.to_and(element.get_value());
            continue;
        }
        if (size == 1) {
            // One condition: its members stand side by side unless a key repeats or is taken.
            const auto element = *view.begin();
            if (_build_expr_level == 0 && element.type() == bsoncxx::type::k_document &&
                out.try_flatten(element.get_document().value)) {
                continue;
            }
            out.to_and(element.get_value());
            continue;
        }
        const bool flatten = is_match() && _build_expr_level == 0 && unique_keys(view, std::string::npos);
        for (const auto& element : view) {
            if (flatten && out.try_flatten(element.get_document().value)) continue;
            out.to_and(element.get_value());
        }
    }
    out.finish();
}

bool stage::merge_field_group(sub_document doc, const std::string& field, bsoncxx::array::view rendered) const {
    // A merged field has few operators: a list is enough to see one come twice.
    std::vector<std::string_view> operators;
    const auto add_operator = [&operators](std::string_view op) {
        if (std::find(operators.begin(), operators.end(), op) != operators.end()) return false;
        operators.push_back(op);
        return true;
    };
    for (const auto& element : rendered) {
        if (element.type() != bsoncxx::type::k_document) return false;
        const auto condition = element.get_document().value;
        const auto first = condition.begin();
        if (first == condition.end() || first->key() != field) return false;
        if (std::next(first) != condition.end()) return false;
        const auto value = *first;
        if (value.type() == bsoncxx::type::k_document) {
            for (const auto& op : value.get_document().value) {
                if (op.key().empty() || op.key()[0] != '$') return false;
                if (!add_operator(op.key())) return false;
            }
        } else {
            // {a: 3} is "$eq": 3; a pattern {a: /x/} stays a pattern.
            if (!add_operator(value.type() == bsoncxx::type::k_regex ? "$regex" : "$eq")) return false;
        }
    }
    for (const auto& element : rendered) {
        const auto value = *element.get_document().value.begin();
        if (value.type() == bsoncxx::type::k_document) {
            doc.append(bsoncxx::builder::concatenate(value.get_document().value));
        } else {
            doc.append(kvp(value.type() == bsoncxx::type::k_regex ? "$regex" : "$eq", value.get_value()));
        }
    }
    return true;
}

void stage::append_elem_match_inner(sub_document doc, const query::expr::exprs& exprs, const std::string& prefix) {
    if (exprs.empty()) return;
    bsoncxx::builder::basic::array arr;
    append_args(arr, exprs.begin(), exprs.end());
    LOG(DEBUG) << "elem_match_inner: " << utils::shown(to_json(arr.view().as_document()));

    if (prefix.empty()) {
        const auto first = arr.view().begin();
        std::string field;
        if (first != arr.view().end() && first->type() == bsoncxx::type::k_document &&
            first->get_document().value.begin() != first->get_document().value.end()) {
            field = std::string(first->get_document().value.begin()->key());
        }
        if (!merge_field_group(doc, field, arr.view())) doc.append(kvp("$and", arr.view()));
        return;
    }

    const std::string path = prefix.substr(0, prefix.size() - 1);
    if (!is_match()) throw not_supported("Conditions on the elements of the array '" + path + "' outside a match");
    // Every member must be a query operator on a field of the array's elements.
    bsoncxx::builder::basic::array stripped;
    for (const auto& element : arr.view()) {
        if (element.type() != bsoncxx::type::k_document) {
            throw not_supported("A condition on the elements of the array '" + path + "' that is not a query operator");
        }
        bsoncxx::builder::basic::document one;
        for (const auto& member : element.get_document().value) {
            if (!begins_with(member.key(), prefix) || member.key().size() == prefix.size()) {
                throw not_supported("A condition on the elements of the array '" + path +
                                    "' that is not a query operator on one of their fields");
            }
            one.append(kvp(std::string(member.key().substr(prefix.size())), member.get_value()));
        }
        stripped.append(one.view());
    }
    if (unique_keys(stripped.view(), std::string::npos)) {
        for (const auto& element : stripped.view()) {
            doc.append(bsoncxx::builder::concatenate(element.get_document().value));
        }
    } else {
        doc.append(kvp("$and", stripped.view()));
    }
}

}  // namespace tarnelsql::stage
