// Comparison and logic: $eq $ne $gt $gte $lt $lte $cmp (the server's order of values, where
// missing orders before null), $and $or $not (truthiness; $and and $or stop early), $in and
// $nin [value, array], the server's $inBetween [value, low, high] (both bounds included, in
// the same type bracket only) and its subquery {"$query": {"$ns", "$q", "$p"}}: the values of
// field "$p" in the documents of collection "$ns" that match the filter "$q", as an array.
#include "bson_read.h"
#include "expression_operators.h"

namespace standin {
namespace {

// There is no null check, unlike in arithmetic: null and missing are ordinary values to compare,
// so they too give a boolean.
template <bool (*holds)(int)>
value comparison(std::vector<value>& arguments) {
    return value::of_bool(holds(compare(arguments[0], arguments[1])));
}

bool is_eq(int c) { return c == 0; }
bool is_ne(int c) { return c != 0; }
bool is_gt(int c) { return c > 0; }
bool is_gte(int c) { return c >= 0; }
bool is_lt(int c) { return c < 0; }
bool is_lte(int c) { return c <= 0; }

value cmp(std::vector<value>& arguments) { return value::of_int32(compare(arguments[0], arguments[1])); }

value not_(std::vector<value>& arguments) { return value::of_bool(!arguments[0].truthy()); }

// stop_on is the truth value that settles the answer: false for $and, true for $or. Items after it
// are not evaluated, so errors in them do not surface. An empty array gives the opposite value,
// true for $and and false for $or.
template <bool stop_on>
value junction(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    // A lone operand outside an array is its own answer, for $and and $or alike.
    if (!BSON_ITER_HOLDS_ARRAY(operand)) return value::of_bool(evaluate(operand, root, context).truthy());
    bson_iter_t item;
    bson_iter_recurse(operand, &item);
    while (bson_iter_next(&item))
        if (evaluate(&item, root, context).truthy() == stop_on) return value::of_bool(stop_on);
    return value::of_bool(!stop_on);
}

// One search serves both operators: for $nin, 3 against [1, 2] leaves found false, which equals
// inside, so the result is true.
template <bool inside>
value in(std::vector<value>& arguments) {
    const value& list = arguments[1];
    if (!list.is_array())
        throw type_error(inside ? "$in" : "$nin", "requires an array as a second argument", list, 40081);
    bool found = false;
    for (const value& element : array_elements(list)) found = found || compare(arguments[0], element) == 0;
    return value::of_bool(found == inside);
}

value in_between(std::vector<value>& arguments) {
    const value &x = arguments[0], &low = arguments[1], &high = arguments[2];
    // compare orders values of different types too, so without the brackets a text would count as
    // lying between a number and a date.
    bool comparable = type_bracket(x) == type_bracket(low) && type_bracket(x) == type_bracket(high);
    return value::of_bool(comparable && compare(low, x) <= 0 && compare(x, high) <= 0);
}

value query(const bson_iter_t* operand, const bson_t*, const evaluation_context& context) {
    return subquery_values(operand, context);
}

}  // namespace

// Runs a pipeline of one $match stage on the named collection and picks the field out of each
// document returned, keeping duplicates. The outer document is not passed in, so the result does
// not depend on it.
value subquery_values(const bson_iter_t* description, const evaluation_context& context) {
    if (!BSON_ITER_HOLDS_DOCUMENT(description))
        throw argument_error("$query", "a subquery needs {\"$ns\", \"$q\", \"$p\"}", 2);
    document subquery = sub_document(description, "$query");
    std::string collection = string_field(subquery.get(), "$ns");
    std::string field = string_field(subquery.get(), "$p");
    bson_iter_t filter;
    // `filter` points into the buffer of `subquery`, so that document must stay alive and
    // unchanged until $match has been appended.
    if (collection.empty() || field.empty() || !bson_iter_init_find(&filter, subquery.get(), "$q") ||
        !BSON_ITER_HOLDS_DOCUMENT(&filter))
        throw argument_error("$query", "a subquery needs {\"$ns\", \"$q\", \"$p\"}", 2);
    if (!context.run_pipeline)
        throw argument_error("$query", "a subquery cannot be run here: no collections are reachable", 2);
    document pipeline, match;
    // The explicit key replaces the iterator's own "$q"; -1 lets libbson measure its length.
    bson_append_iter(match.get(), "$match", -1, &filter);
    append_array_document(pipeline.get(), 0, match.get());
    std::vector<value> values;
    const std::string reference = "$" + field;
    for (const document& doc : context.run_pipeline(collection, pipeline)) {
        value item = evaluate(value::of_string(reference), doc.get());
        // An array cannot hold a missing value, so null keeps one entry for each document.
        values.push_back(item.missing() ? value::null() : item);
    }
    return array_of(values);
}

// $and, $or and $query take their operand unevaluated, through the last column. The others get
// evaluated arguments and index them without a size check, relying on the counts in their rows.
const std::vector<operator_row>& comparison_operators() {
    static const std::vector<operator_row> rows = {
        {"$eq", 2, 2, comparison<is_eq>, nullptr},
        {"$ne", 2, 2, comparison<is_ne>, nullptr},
        {"$gt", 2, 2, comparison<is_gt>, nullptr},
        {"$gte", 2, 2, comparison<is_gte>, nullptr},
        {"$lt", 2, 2, comparison<is_lt>, nullptr},
        {"$lte", 2, 2, comparison<is_lte>, nullptr},
        {"$cmp", 2, 2, cmp, nullptr},
        {"$not", 1, 1, not_, nullptr},
        {"$and", 0, -1, nullptr, junction<false>},
        {"$or", 0, -1, nullptr, junction<true>},
        {"$in", 2, 2, in<true>, nullptr},
        {"$nin", 2, 2, in<false>, nullptr},
        {"$inBetween", 3, 3, in_between, nullptr},
        {"$query", 0, 0, nullptr, query},
    };
    return rows;
}

}  // namespace standin
