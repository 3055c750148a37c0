#include "expression.h"

#include <algorithm>
#include <string>
#include <utility>

#include "command_error.h"
#include "expression_operators.h"

namespace standin {
namespace {

command_error unknown_operator(std::string_view name) {
    return command_error(168, "InvalidPipelineOperator", "Unrecognized expression '" + std::string(name) + "'");
}

// "$a.b" through documents; an array on the way yields the array of what each element
// yields (elements without the rest of the path are left out, nested arrays recurse).
value follow_path(const value& start, std::string_view path) {
    if (path.empty()) return start;
    size_t dot = path.find('.');
    std::string head(path.substr(0, dot));
    std::string_view rest = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    bool last = dot == std::string_view::npos;
    if (start.is_document()) {
        document doc = start.as_document();
        bson_iter_t found;
        if (!bson_iter_init_find(&found, doc.get(), head.c_str())) return value();
        value member(&found);
        return last ? member : follow_path(member, rest);
    }
    if (start.is_array()) {
        document array = start.as_document();
        document out;
        uint32_t index = 0;
        bson_iter_t item;
        bson_iter_init(&item, array.get());
        while (bson_iter_next(&item)) {
            value element(&item);
            if (!element.is_document() && !element.is_array()) continue;
            value reached = follow_path(element, path);
            if (reached.missing()) continue;
            reached.append_to(out.get(), std::to_string(index++));
        }
        return value::of_array(out.get());
    }
    return value();
}

// follow_path from a whole document, reading it in place until an array needs the general walk.
value path_in(const bson_t* root, std::string_view path) {
    bson_iter_t iter;
    if (!bson_iter_init(&iter, root)) return value();
    while (true) {
        size_t dot = path.find('.');
        std::string_view head = path.substr(0, dot);
        if (!bson_iter_find_w_len(&iter, head.data(), static_cast<int>(head.size()))) return value();
        if (dot == std::string_view::npos) return value(&iter);
        path = path.substr(dot + 1);
        if (BSON_ITER_HOLDS_ARRAY(&iter)) return follow_path(value(&iter), path);
        if (!BSON_ITER_HOLDS_DOCUMENT(&iter)) return value();
        bson_iter_t child;
        bson_iter_recurse(&iter, &child);
        iter = child;
    }
}

value variable(std::string_view name, const bson_t* root, const evaluation_context& context) {
    size_t dot = name.find('.');
    std::string_view head = name.substr(0, dot);
    std::string_view rest = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    auto bound = context.variables.find(head);
    if (bound != context.variables.end()) return follow_path(bound->second, rest);
    if (head != "ROOT" && head != "CURRENT")
        throw command_error(17276, "Location17276", "Use of undefined variable: " + std::string(head));
    return rest.empty() ? value::of_document(root) : path_in(root, rest);
}

value evaluate_object(const value& expression, const bson_t* root, const evaluation_context& context) {
    document object = expression.as_document();
    document out;
    bson_iter_t member;
    bson_iter_init(&member, object.get());
    while (bson_iter_next(&member)) evaluate(&member, root, context).append_to(out.get(), bson_iter_key(&member));
    return value::of_document(out.get());
}

value evaluate_array(const value& expression, const bson_t* root, const evaluation_context& context) {
    document object = expression.as_document();
    document out;
    uint32_t index = 0;
    bson_iter_t item;
    bson_iter_init(&item, object.get());
    while (bson_iter_next(&item)) {
        value element = evaluate(&item, root, context);
        (element.missing() ? value::null() : element).append_to(out.get(), std::to_string(index++));
    }
    return value::of_array(out.get());
}

}  // namespace

value evaluate(const bson_iter_t* expression, const bson_t* root, const evaluation_context& context) {
    if (BSON_ITER_HOLDS_DOCUMENT(expression)) {
        bson_iter_t inner;
        bson_iter_recurse(expression, &inner);
        if (bson_iter_next(&inner)) {
            std::string_view name = bson_iter_key(&inner);
            if (!name.empty() && name[0] == '$') {
                if (name == "$literal") return value(&inner);
                const operator_row* row = find_operator(name);
                if (!row) throw unknown_operator(name);
                return row->run(&inner, root, context);
            }
        }
    }
    return evaluate(value(expression), root, context);
}

value evaluate(const value& expression, const bson_t* root, const evaluation_context& context) {
    if (expression.is_string()) {
        std::string_view text = expression.text();
        if (text.rfind("$$", 0) == 0) return variable(text.substr(2), root, context);
        if (!text.empty() && text[0] == '$') return path_in(root, text.substr(1));
        return expression;
    }
    if (expression.is_document()) {
        document object = expression.as_document();
        bson_iter_t first;
        if (bson_iter_init(&first, object.get()) && bson_iter_next(&first) && bson_iter_key(&first)[0] == '$') {
            // An operator document: evaluate through the iterator form.
            document wrap;
            expression.append_to(wrap.get(), "e");
            bson_iter_t whole;
            bson_iter_init_find(&whole, wrap.get(), "e");
            return evaluate(&whole, root, context);
        }
        return evaluate_object(expression, root, context);
    }
    if (expression.is_array()) return evaluate_array(expression, root, context);
    return expression;
}

bool is_expression_operator(std::string_view name) { return name == "$literal" || find_operator(name) != nullptr; }

std::vector<std::string> expression_operators() {
    std::vector<std::string> names = operator_names();
    names.emplace_back("$literal");
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace standin
