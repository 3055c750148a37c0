#include "filter.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "bson_read.h"
#include "command_error.h"
#include "expression_operators.h"
#include "text_util.h"

namespace standin {
namespace {

command_error bad_operator(const std::string& name) {
    return command_error(2, "BadValue", "unknown operator: " + name);
}

// Field operators, then the top-level ones; "$options" goes with "$regex".
const std::string_view query_operators[] = {
    "$eq",  "$ne",    "$gt",      "$gte",       "$lt",        "$lte", "$in", "$nin", "$exists",
    "$not", "$regex", "$options", "$elemMatch", "$inBetween", "$and", "$or", "$nor", "$expr",
};

// The values a dotted path reaches: through arrays of documents, each element's member; a
// leaf array stands for itself and for each of its elements. A single missing value when
// nothing is reached.
void reach(const value& start, std::string_view path, std::vector<value>& out) {
    if (start.is_array()) {
        for (const value& element : array_elements(start))
            if (element.is_document() || element.is_array()) reach(element, path, out);
        return;
    }
    if (!start.is_document()) return;
    size_t dot = path.find('.');
    std::string head(path.substr(0, dot));
    document doc = start.as_document();
    bson_iter_t found;
    if (!bson_iter_init_find(&found, doc.get(), head.c_str())) return;
    value member(&found);
    if (dot != std::string_view::npos) {
        reach(member, path.substr(dot + 1), out);
        return;
    }
    out.push_back(member);
    if (member.is_array())
        for (const value& element : array_elements(member)) out.push_back(element);
}

std::vector<value> candidates(const bson_t* doc, const std::string& path) {
    std::vector<value> out;
    reach(value::of_document(doc), path, out);
    if (out.empty()) out.emplace_back();
    return out;
}

// Query equality: null matches null and missing alike.
bool query_equal(const value& field, const value& operand) {
    if (operand.nullish()) return field.nullish();
    return compare(field, operand) == 0;
}

bool is_operator_document(const value& condition) {
    if (!condition.is_document()) return false;
    document inner = condition.as_document();
    std::string key = first_key(inner.get());
    return !key.empty() && key[0] == '$';
}

std::vector<value> in_list(const value& operand, const evaluation_context& context, const std::string& op) {
    if (operand.is_document()) {
        // The subquery form {"$ns", "$q", "$p"}.
        document wrap;
        operand.append_to(wrap.get(), "q");
        bson_iter_t description;
        bson_iter_init_find(&description, wrap.get(), "q");
        return array_elements(subquery_values(&description, context));
    }
    if (!operand.is_array()) throw command_error(2, "BadValue", op + " needs an array");
    return array_elements(operand);
}

bool regex_holds(const value& field, std::string_view pattern, std::string_view options) {
    return field.is_string() && regex_search(field.text(), pattern, options);
}

bool field_matches(const std::vector<value>& fields, const value& condition, const evaluation_context& context);

// One operator of {field: {op: operand, ...}} over the values the field's path reaches.
bool operator_holds(const std::string& op, const std::vector<value>& fields, const value& operand,
                    const value& condition, const evaluation_context& context) {
    auto any = [&](auto holds) {
        for (const value& field : fields)
            if (holds(field)) return true;
        return false;
    };
    if (!is_query_operator(op)) throw bad_operator(op);
    if (op == "$eq") return any([&](const value& f) { return query_equal(f, operand); });
    if (op == "$ne") return !any([&](const value& f) { return query_equal(f, operand); });
    if (op == "$in" || op == "$nin") {
        std::vector<value> list = in_list(operand, context, op);
        bool found = any([&](const value& f) {
            for (const value& item : list)
                if (item.type() == BSON_TYPE_REGEX
                        ? regex_holds(f, item.raw().value.v_regex.regex, item.raw().value.v_regex.options)
                        : query_equal(f, item))
                    return true;
            return false;
        });
        return op == "$in" ? found : !found;
    }
    if (op == "$exists") return any([](const value& f) { return !f.missing(); }) == operand.truthy();
    if (op == "$not") {
        if (operand.type() != BSON_TYPE_REGEX && !is_operator_document(operand))
            throw command_error(2, "BadValue", "$not needs a regex or a document");
        return !field_matches(fields, operand, context);
    }
    if (op == "$regex") {
        document condition_doc = condition.as_document();
        std::string options = string_field(condition_doc.get(), "$options");
        if (operand.type() == BSON_TYPE_REGEX) {
            if (options.empty()) options = operand.raw().value.v_regex.options;
            return any([&](const value& f) { return regex_holds(f, operand.raw().value.v_regex.regex, options); });
        }
        if (!operand.is_string()) throw command_error(2, "BadValue", "$regex has to be a string");
        return any([&](const value& f) { return regex_holds(f, operand.text(), options); });
    }
    if (op == "$elemMatch") {
        if (!operand.is_document()) throw command_error(2, "BadValue", "$elemMatch needs an Object");
        document sub = operand.as_document();
        const bool on_values = is_operator_document(operand);
        return any([&](const value& f) {
            if (!f.is_array()) return false;
            for (const value& element : array_elements(f)) {
                if (on_values ? field_matches({element}, operand, context)
                              : element.is_document() && matches(element.as_document().get(), sub.get(), context))
                    return true;
            }
            return false;
        });
    }
    if (op == "$inBetween") {
        std::vector<value> bounds = operand.is_array() ? array_elements(operand) : std::vector<value>();
        if (bounds.size() != 2) throw command_error(2, "BadValue", "$inBetween needs [low, high]");
        return any([&](const value& f) {
            return type_bracket(f) == type_bracket(bounds[0]) && type_bracket(f) == type_bracket(bounds[1]) &&
                   compare(bounds[0], f) <= 0 && compare(f, bounds[1]) <= 0;
        });
    }
    // Ranges hold only within one type bracket; null and missing count as one.
    auto ranged = [&](auto holds) {
        return any([&](const value& f) {
            if (f.nullish() && operand.nullish()) return holds(0);
            return type_bracket(f) == type_bracket(operand) && holds(compare(f, operand));
        });
    };
    if (op == "$gt") return ranged([](int c) { return c > 0; });
    if (op == "$gte") return ranged([](int c) { return c >= 0; });
    if (op == "$lt") return ranged([](int c) { return c < 0; });
    if (op == "$lte") return ranged([](int c) { return c <= 0; });
    throw bad_operator(op);
}

bool field_matches(const std::vector<value>& fields, const value& condition, const evaluation_context& context) {
    if (condition.type() == BSON_TYPE_REGEX) {
        const auto& raw = condition.raw().value.v_regex;
        for (const value& field : fields)
            if (regex_holds(field, raw.regex, raw.options)) return true;
        return false;
    }
    if (!is_operator_document(condition)) {
        for (const value& field : fields)
            if (query_equal(field, condition)) return true;
        return false;
    }
    document condition_doc = condition.as_document();
    bson_iter_t op;
    bson_iter_init(&op, condition_doc.get());
    while (bson_iter_next(&op)) {
        const std::string name = bson_iter_key(&op);
        if (name == "$options") continue;
        if (!operator_holds(name, fields, value(&op), condition, context)) return false;
    }
    return true;
}

bool logical_matches(const bson_t* doc, const std::string& op, const bson_iter_t* operand,
                     const evaluation_context& context) {
    if (!BSON_ITER_HOLDS_ARRAY(operand)) throw command_error(2, "BadValue", op + " must be an array");
    bool any = false, all = true;
    bson_iter_t item;
    bson_iter_recurse(operand, &item);
    while (bson_iter_next(&item)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&item)) throw command_error(2, "BadValue", op + " needs objects");
        document clause = sub_document(&item, op);
        bool hit = matches(doc, clause.get(), context);
        any = any || hit;
        all = all && hit;
    }
    if (op == "$and") return all;
    if (op == "$or") return any;
    return !any;  // $nor
}

}  // namespace

bool is_query_operator(std::string_view name) {
    return std::find(std::begin(query_operators), std::end(query_operators), name) != std::end(query_operators);
}

bool matches(const bson_t* doc, const bson_t* filter, const evaluation_context& context) {
    bson_iter_t condition;
    bson_iter_init(&condition, filter);
    while (bson_iter_next(&condition)) {
        std::string key = bson_iter_key(&condition);
        bool hit;
        if (key == "$and" || key == "$or" || key == "$nor")
            hit = logical_matches(doc, key, &condition, context);
        else if (key == "$expr")
            hit = evaluate(&condition, doc, context).truthy();
        else if (key[0] == '$')
            throw bad_operator(key);
        else
            hit = field_matches(candidates(doc, key), value(&condition), context);
        if (!hit) return false;
    }
    return true;
}

}  // namespace standin
