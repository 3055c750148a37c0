// "$group": {"_id": key, name: {accumulator: argument}, ..., "$having": conditions}. Groups
// come out in the order their first document came in; "$having" filters the grouped rows.
#include <map>
#include <string>
#include <vector>

#include "accumulators.h"
#include "bson_read.h"
#include "filter.h"
#include "stages.h"

namespace standin {
namespace {

struct accumulator_definition {
    std::string _name;
    std::string _operator;
    value _argument;
};

struct value_less {
    bool operator()(const value& a, const value& b) const { return compare(a, b) < 0; }
};

struct group_row {
    value _key;
    std::vector<accumulator_pointer> _accumulators;
};

bool is_object_expression(const bson_iter_t* expression) {
    if (!BSON_ITER_HOLDS_DOCUMENT(expression)) return false;
    document inner = sub_document(expression, "_id");
    const std::string first = first_key(inner.get());
    return first.empty() || first[0] != '$';
}

// The group key of a row. A member of a key document that is missing counts as null, so
// that a null and a missing value fall into one group, as NULLs do in SQL.
value group_key(const bson_iter_t* key, const bson_t* row, const evaluation_context& context) {
    if (!is_object_expression(key)) {
        value single = evaluate(key, row, context);
        return single.missing() ? value::null() : single;
    }
    document members;
    bson_iter_t member;
    bson_iter_recurse(key, &member);
    while (bson_iter_next(&member)) {
        value each = evaluate(&member, row, context);
        (each.missing() ? value::null() : each).append_to(members.get(), bson_iter_key(&member));
    }
    return value::of_document(members.get());
}

accumulator_definition read_accumulator(const bson_iter_t* field) {
    const std::string name = bson_iter_key(field);
    bson_iter_t op;
    if (!BSON_ITER_HOLDS_DOCUMENT(field) || !bson_iter_recurse(field, &op) || !bson_iter_next(&op))
        throw bad_stage("the group field '" + name + "' must be an accumulator object");
    accumulator_definition definition{name, bson_iter_key(&op), value(&op)};
    if (!make_accumulator(definition._operator))
        throw command_error(15952, "Location15952", "unknown group operator '" + definition._operator + "'");
    if (bson_iter_next(&op)) throw bad_stage("the group field '" + name + "' must hold one accumulator");
    return definition;
}

}  // namespace

void group_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context) {
    document body = stage_document(operand, "$group");
    bson_iter_t key;
    if (!bson_iter_init_find(&key, body.get(), "_id"))
        throw command_error(15955, "Location15955", "a group stage must include an _id");
    document having;
    bool has_having = false;
    std::vector<accumulator_definition> definitions;
    bson_iter_t field;
    bson_iter_init(&field, body.get());
    while (bson_iter_next(&field)) {
        const std::string name = bson_iter_key(&field);
        if (name == "_id") continue;
        if (name == "$having") {
            having = stage_document(&field, "$having");
            has_having = true;
        } else {
            definitions.push_back(read_accumulator(&field));
        }
    }

    std::map<value, size_t, value_less> index;
    std::vector<group_row> groups;
    for (const document& row : documents) {
        value row_key = group_key(&key, row.get(), context._evaluation);
        auto found = index.find(row_key);
        if (found == index.end()) {
            group_row fresh{row_key, {}};
            for (const accumulator_definition& definition : definitions)
                fresh._accumulators.push_back(make_accumulator(definition._operator));
            found = index.emplace(std::move(row_key), groups.size()).first;
            groups.push_back(std::move(fresh));
        }
        group_row& group = groups[found->second];
        for (size_t i = 0; i < definitions.size(); ++i)
            group._accumulators[i]->add(evaluate(definitions[i]._argument, row.get(), context._evaluation));
    }

    std::vector<document> out;
    for (const group_row& group : groups) {
        document grouped;
        group._key.append_to(grouped.get(), "_id");
        for (size_t i = 0; i < definitions.size(); ++i)
            group._accumulators[i]->result().append_to(grouped.get(), definitions[i]._name);
        if (!has_having || matches(grouped.get(), having.get(), context._evaluation)) out.push_back(std::move(grouped));
    }
    documents = std::move(out);
}

}  // namespace standin
