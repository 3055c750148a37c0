// "$join": a star or snowflake join described level by level. A level names the collections
// joined to its own ("$joined": {alias: collection}), the conditions between them ("$match":
// {field: "$alias.$field"}, {"$eq": [a, b]} or a range {"$value": v, "$gte"/"$gt": low,
// "$lte"/"$lt": high}, either bound may be missing; a bound holds only within one type
// bracket, as in "$match"), the ones joined outer ("$outer": [alias]), conditions on a joined
// collection alone ("$selector": {alias: filter}) and, under an alias, that collection's own
// level. The top level's "$project" makes the rows, "$having" filters them. Inside the join
// the field f of the collection joined as d is read as "$d.$f"; the level's own fields have
// no prefix. A condition with a null or missing side never holds, as in SQL.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bson_read.h"
#include "filter.h"
#include "projection.h"
#include "stages.h"

namespace standin {
namespace {

struct value_less {
    bool operator()(const value& a, const value& b) const { return compare(a, b) < 0; }
};

// {field: "$d.$other"}: the level's field equals the joined collection's field.
struct equality {
    std::string _field;
    std::string _joined_field;
};

struct join_level;

struct joined_collection {
    std::string _alias;
    std::vector<document> _rows;      // after the selector
    std::vector<document> _prefixed;  // the same, each key behind "$"
    std::vector<equality> _equalities;
    std::vector<document> _conditions;                // the other forms
    std::multimap<value, size_t, value_less> _index;  // by the first equality's field
    bool _outer = false;
    std::unique_ptr<join_level> _nested;
};

struct join_level {
    std::vector<joined_collection> _joined;
};

using binding = std::vector<std::pair<const joined_collection*, size_t>>;

document prefixed(const bson_t* row) {
    document out;
    bson_iter_t member;
    bson_iter_init(&member, row);
    while (bson_iter_next(&member))
        bson_append_iter(out.get(), ("$" + std::string(bson_iter_key(&member))).c_str(), -1, &member);
    return out;
}

// Every "$alias.$" reference in a condition, by the aliases of `level`.
void referenced_aliases(const bson_iter_t* item, const join_level& level, std::set<std::string>& found) {
    if (BSON_ITER_HOLDS_UTF8(item)) {
        const std::string text = bson_iter_utf8(item, nullptr);
        for (const joined_collection& joined : level._joined)
            if (text.rfind("$" + joined._alias + ".$", 0) == 0) found.insert(joined._alias);
    } else if (BSON_ITER_HOLDS_DOCUMENT(item) || BSON_ITER_HOLDS_ARRAY(item)) {
        bson_iter_t inner;
        bson_iter_recurse(item, &inner);
        while (bson_iter_next(&inner)) referenced_aliases(&inner, level, found);
    }
}

joined_collection& condition_owner(const bson_iter_t* condition, join_level& level) {
    std::set<std::string> aliases;
    referenced_aliases(condition, level, aliases);
    if (aliases.size() != 1) throw bad_stage("a $join condition must name exactly one joined collection");
    for (joined_collection& joined : level._joined)
        if (joined._alias == *aliases.begin()) return joined;
    throw bad_stage("a $join condition names an unknown collection");
}

void read_condition(const bson_iter_t* condition, join_level& level) {
    if (!BSON_ITER_HOLDS_DOCUMENT(condition)) throw bad_stage("a $join condition must be an object");
    joined_collection& owner = condition_owner(condition, level);
    bson_iter_t first;
    bson_iter_recurse(condition, &first);
    bson_iter_next(&first);
    const std::string key = bson_iter_key(&first);
    bson_iter_t rest = first;
    if (key[0] != '$' && !bson_iter_next(&rest) && BSON_ITER_HOLDS_UTF8(&first)) {
        const std::string prefix = "$" + owner._alias + ".$";
        const std::string reference = bson_iter_utf8(&first, nullptr);
        if (reference.rfind(prefix, 0) == 0) {
            owner._equalities.push_back({key, reference.substr(prefix.size())});
            return;
        }
    }
    if (key != "$eq" && key != "$value") throw bad_stage("unknown $join condition " + key);
    owner._conditions.push_back(sub_document(condition, "$match"));
}

std::unique_ptr<join_level> read_level(const bson_t* body, const stage_context& context, bool top) {
    auto level = std::make_unique<join_level>();
    bson_iter_t member;
    if (!bson_iter_init_find(&member, body, "$joined") || !BSON_ITER_HOLDS_DOCUMENT(&member))
        throw bad_stage("a $join level needs \"$joined\"");
    if (!context._pipeline._read) throw bad_stage("$join cannot read other collections here");
    bson_iter_t joined;
    bson_iter_recurse(&member, &joined);
    while (bson_iter_next(&joined)) {
        if (!BSON_ITER_HOLDS_UTF8(&joined)) throw bad_stage("\"$joined\" names collections");
        joined_collection each;
        each._alias = bson_iter_key(&joined);
        each._rows = context._pipeline._read(bson_iter_utf8(&joined, nullptr));
        level->_joined.push_back(std::move(each));
    }
    bson_iter_init(&member, body);
    while (bson_iter_next(&member)) {
        const std::string key = bson_iter_key(&member);
        bson_iter_t inner;
        if (key == "$joined" || (top && (key == "$project" || key == "$having"))) continue;
        if (key == "$match" && BSON_ITER_HOLDS_ARRAY(&member)) {
            bson_iter_recurse(&member, &inner);
            while (bson_iter_next(&inner)) read_condition(&inner, *level);
            continue;
        }
        auto named = [&](const std::string& alias) -> joined_collection& {
            for (joined_collection& each : level->_joined)
                if (each._alias == alias) return each;
            throw bad_stage("$join names " + alias + " outside \"$joined\"");
        };
        if (key == "$outer" && BSON_ITER_HOLDS_ARRAY(&member)) {
            bson_iter_recurse(&member, &inner);
            while (bson_iter_next(&inner)) {
                if (!BSON_ITER_HOLDS_UTF8(&inner)) throw bad_stage("\"$outer\" names aliases");
                named(bson_iter_utf8(&inner, nullptr))._outer = true;
            }
        } else if (key == "$selector" && BSON_ITER_HOLDS_DOCUMENT(&member)) {
            bson_iter_recurse(&member, &inner);
            while (bson_iter_next(&inner)) {
                joined_collection& target = named(bson_iter_key(&inner));
                document filter = stage_document(&inner, "$selector");
                std::vector<document> kept;
                for (document& row : target._rows)
                    if (matches(row.get(), filter.get(), context._evaluation)) kept.push_back(std::move(row));
                target._rows = std::move(kept);
            }
        } else if (key[0] != '$' && BSON_ITER_HOLDS_DOCUMENT(&member)) {
            document nested = sub_document(&member, key);
            named(key)._nested = read_level(nested.get(), context, false);
        } else {
            throw bad_stage("$join does not take " + key);
        }
    }
    for (joined_collection& each : level->_joined) {
        for (size_t i = 0; i < each._rows.size(); ++i) {
            each._prefixed.push_back(prefixed(each._rows[i].get()));
            if (each._equalities.empty()) continue;
            value key = field_value(each._rows[i].get(), each._equalities.front()._joined_field.c_str());
            if (!key.nullish()) each._index.emplace(std::move(key), i);
        }
    }
    return level;
}

bool range_holds(const bson_t* condition, const bson_t* combined, const evaluation_context& context) {
    bson_iter_t member;
    bson_iter_init(&member, condition);
    value checked;
    bool holds = true;
    while (bson_iter_next(&member)) {
        const std::string key = bson_iter_key(&member);
        value operand = evaluate(&member, combined, context);
        if (key == "$value") {
            checked = operand;
            if (checked.nullish()) return false;
            continue;
        }
        if (key != "$gt" && key != "$gte" && key != "$lt" && key != "$lte")
            throw bad_stage("unknown range member " + key);
        if (operand.nullish() || checked.missing() || type_bracket(operand) != type_bracket(checked)) return false;
        const int order = compare(checked, operand);
        holds = holds && (key == "$gt"    ? order > 0
                          : key == "$gte" ? order >= 0
                          : key == "$lt"  ? order < 0
                                          : order <= 0);
    }
    return holds;
}

bool condition_holds(const document& body, const bson_t* combined, const evaluation_context& context) {
    bson_iter_t first;
    bson_iter_init(&first, body.get());
    bson_iter_next(&first);
    if (std::string(bson_iter_key(&first)) == "$value") return range_holds(body.get(), combined, context);
    bson_iter_t side;
    if (!BSON_ITER_HOLDS_ARRAY(&first) || !bson_iter_recurse(&first, &side)) throw bad_stage("$eq needs two operands");
    std::vector<value> sides;
    while (bson_iter_next(&side)) sides.push_back(evaluate(&side, combined, context));
    if (sides.size() != 2) throw bad_stage("$eq needs two operands");
    return !sides[0].nullish() && !sides[1].nullish() && compare(sides[0], sides[1]) == 0;
}

bool row_joins(const joined_collection& joined, size_t row, const bson_t* current, const stage_context& context) {
    for (const equality& each : joined._equalities) {
        value mine = field_value(current, each._field.c_str());
        value theirs = field_value(joined._rows[row].get(), each._joined_field.c_str());
        if (mine.nullish() || theirs.nullish() || compare(mine, theirs) != 0) return false;
    }
    if (joined._conditions.empty()) return true;
    document combined(current);
    BSON_APPEND_DOCUMENT(combined.get(), joined._alias.c_str(), joined._prefixed[row].get());
    for (const document& condition : joined._conditions)
        if (!condition_holds(condition, combined.get(), context._evaluation)) return false;
    return true;
}

// Every way to join the level's collections to `current`; empty when an inner join finds nothing.
std::vector<binding> expand(const join_level& level, const bson_t* current, const stage_context& context) {
    std::vector<binding> result(1);
    for (const joined_collection& joined : level._joined) {
        std::vector<size_t> candidates;
        if (joined._equalities.empty()) {
            for (size_t row = 0; row < joined._rows.size(); ++row) candidates.push_back(row);
        } else {
            value key = field_value(current, joined._equalities.front()._field.c_str());
            if (!key.nullish()) {
                auto [first, last] = joined._index.equal_range(key);
                for (auto it = first; it != last; ++it) candidates.push_back(it->second);
            }
        }
        std::vector<binding> options;
        for (size_t row : candidates) {
            if (!row_joins(joined, row, current, context)) continue;
            std::vector<binding> below =
                joined._nested ? expand(*joined._nested, joined._rows[row].get(), context) : std::vector<binding>(1);
            for (binding& each : below) {
                each.emplace_back(&joined, row);
                options.push_back(std::move(each));
            }
        }
        if (options.empty()) {
            if (!joined._outer) return {};
            options.emplace_back();  // no match: the collection and those below it stay missing
        }
        std::vector<binding> crossed;
        for (const binding& left : result)
            for (const binding& right : options) {
                binding both = left;
                both.insert(both.end(), right.begin(), right.end());
                crossed.push_back(std::move(both));
            }
        result = std::move(crossed);
    }
    return result;
}

void collect_aliases(const join_level& level, std::set<std::string>& aliases) {
    for (const joined_collection& joined : level._joined) {
        aliases.insert(joined._alias);
        if (joined._nested) collect_aliases(*joined._nested, aliases);
    }
}

}  // namespace

void join_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context) {
    document body = stage_document(operand, "$join");
    std::unique_ptr<join_level> top = read_level(body.get(), context, true);
    bson_iter_t member;
    if (!bson_iter_init_find(&member, body.get(), "$project")) throw bad_stage("$join needs \"$project\"");
    document projection = stage_document(&member, "$project");
    document having;
    const bool has_having = bson_iter_init_find(&member, body.get(), "$having");
    if (has_having) having = stage_document(&member, "$having");
    std::set<std::string> aliases;
    collect_aliases(*top, aliases);
    const bool all_fields = bson_iter_init_find(&member, projection.get(), "*");

    std::vector<document> out;
    for (const document& fact : documents) {
        for (const binding& joined : expand(*top, fact.get(), context)) {
            document combined(fact.get());
            for (const auto& [collection, row] : joined)
                BSON_APPEND_DOCUMENT(combined.get(), collection->_alias.c_str(), collection->_prefixed[row].get());
            document row = project(combined.get(), projection.get(), context._evaluation);
            if (all_fields) {
                // "*" keeps the fact's fields, not the joined collections'.
                document kept;
                bson_iter_t field;
                bson_iter_init(&field, row.get());
                while (bson_iter_next(&field))
                    if (!aliases.count(bson_iter_key(&field))) bson_append_iter(kept.get(), nullptr, 0, &field);
                row = std::move(kept);
            }
            if (!has_having || matches(row.get(), having.get(), context._evaluation)) out.push_back(std::move(row));
        }
    }
    documents = std::move(out);
}

}  // namespace standin
