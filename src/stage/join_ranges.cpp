// Join conditions other than equalities (<, <=, >, >=, BETWEEN): per level, the lower and
// upper bounds that the joined side puts on one expression of the level's side, written as
// {"$value": x, lower operator, upper operator} documents after the level's equalities.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

#include "check.h"
#include "query/expr_kinds.h"
#include "query/filter.h"
#include "stage/join.h"

namespace tarnelsql::stage {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;
using bsoncxx::builder::basic::sub_document;

std::size_t join::range::size() const { return std::max(lower_bounds.size(), upper_bounds.size()); }

namespace {

// One range per expression of the level's side and table that bounds it, told apart by
// identity keys: two expressions that print alike are two ranges.
join::range& entry(join::range_map_t& ranges, const std::string& alias, const query::expr::const_pointer& value) {
    // A table alias holds no NUL: the join refuses one.
    const std::string key = alias + '\0' + value->key();
    return ranges.emplace(key, join::range{value, {}, {}}).first->second;
}

// The filler of a missing bound: the extreme value of the constrained value's own type, as
// the server compares values of two types by their type alone (a date is never below a
// double). A text has no largest value, nor has a value of no known type: the bound is
// then left out.
optional<bsoncxx::types::value> missing_bound(const query::expr& value, bool lower) {
    const auto constant = value.is_constant() ? value.bson() : optional<bsoncxx::types::value>{};
    const bsoncxx::type t = constant ? constant->type() : value.get_result_type();
    if (value.date_valued()) {
        const std::int64_t ms =
            lower ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        return bsoncxx::types::value(bsoncxx::types::b_date{std::chrono::milliseconds(ms)});
    }
    if (query::is_number_type(t)) {
        const double extreme = lower ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
        return bsoncxx::types::value(bsoncxx::types::b_double{extreme});
    }
    return {};
}

void append_missing_bound(sub_document doc, const char* key, const query::expr& value, bool lower) {
    const auto bound = missing_bound(value, lower);
    if (!bound) return;
    doc.append(kvp(key, [&](sub_document literal) { literal.append(kvp("$literal", *bound)); }));
}

}  // namespace

void build_range(const query::filter& f, const query::collection& c, join::range_map_t& ranges) {
    const query::expr& condition = *f.expression();
    const type kind = condition.get_type();
    const bool open = kind == type::FUNC_GT || kind == type::FUNC_LT;

    if (kind == type::FUNC_BETWEEN) {
        const auto value = condition.arg(0);
        const auto low = condition.arg(1);
        const auto high = condition.arg(2);
        const std::string alias = f.other(c).alias;
        if (f.lhc() == c) {
            join::range& r = entry(ranges, alias, value);
            r.lower_bounds.push_back({false, low});
            r.upper_bounds.push_back({false, high});
            return;
        }
        // The level's side supplies the bounds: low <= value and high >= value.
        const join::bound other{false, value};
        entry(ranges, alias, low).upper_bounds.push_back(other);
        entry(ranges, alias, high).lower_bounds.push_back(other);
        return;
    }

    const auto self = f.this_side(c);
    const auto other = f.other_side(self);
    join::range& r = entry(ranges, f.other(c).alias, self);
    const bool lower = (f.lhc() == c && (kind == type::FUNC_GE || kind == type::FUNC_GT)) ||
                       (f.rhc() == c && (kind == type::FUNC_LE || kind == type::FUNC_LT));
    (lower ? r.lower_bounds : r.upper_bounds).push_back({open, other});
}

void join::append_ranges(sub_array arr, const range_map_t& ranges) {
    for (const auto& [key, r] : ranges) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            arr.append([&](sub_document doc) { append_range(doc, r, i); });
        }
    }
}

void join::append_range(sub_document doc, const range& r, std::size_t i) {
    QL_CHECK(i < r.lower_bounds.size() || i < r.upper_bounds.size(),
             "Condition range must have either a lower bound or an upper bound");
    append_kvp(doc, "$value", *r.fact_value);
    if (i < r.lower_bounds.size()) {
        const bound& b = r.lower_bounds[i];
        append_kvp(doc, b.is_open ? "$gt" : "$gte", *b.expression);
    } else {
        append_missing_bound(doc, "$gte", *r.fact_value, true);
    }
    if (i < r.upper_bounds.size()) {
        const bound& b = r.upper_bounds[i];
        append_kvp(doc, b.is_open ? "$lt" : "$lte", *b.expression);
    } else {
        append_missing_bound(doc, "$lte", *r.fact_value, false);
    }
}

}  // namespace tarnelsql::stage
