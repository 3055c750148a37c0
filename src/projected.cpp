/*
 * Tracks where each expression's value can be read while a pipeline grows. Lookups read the
 * available map, while project, project_as and project_all fill the pending one; mark_available
 * then replaces the first with the second, so an entry the stage did not record is gone
 * afterwards. A reverse index from field path to key is made at the first search for a free name,
 * and from then on changes to the pending map must keep it in step.
 */
#include "projected.h"

#include <string_view>
#include <utility>

#include "log.h"
#include "query/expr.h"
#include "utils/secret_mask.h"

namespace tarnelsql {

namespace {

// `projected_as` is `name` or a path below it: "_id" matches _id and _id.x, not _idx.
bool matches(std::string_view name, std::string_view projected_as) {
    if (projected_as.compare(0, name.size(), name) != 0) return false;
    // A text shorter than `name` has already failed the comparison above, so the index is in range
    // here.
    return projected_as.size() == name.size() || projected_as[name.size()] == '.';
}

// `text` begins with "`alias`.$", the path of a column of the table `alias`.
bool in_table(std::string_view text, std::string_view alias) {
    return text.size() >= alias.size() + 2 && text.compare(0, alias.size(), alias) == 0 &&
           text.compare(alias.size(), 2, ".$") == 0;
}

}  // namespace

// The copy makes its own index when it needs one.
projected::projected(const projected& other)
    : _projected(other._projected), _new(other._new), _implied(other._implied) {}

projected& projected::operator=(const projected& other) {
    // The temporary copy starts without an index, and moving it in replaces the maps and the index
    // views together; no view of the old texts is left.
    if (this != &other) *this = projected(other);
    return *this;
}

projected::names_t projected::index(const std::map<std::string, std::string>& entries) {
    names_t names;
    // The views point into the nodes of `entries`, so the argument has to be the member map
    // itself, not a temporary. A multimap is needed because project_as may give two expressions
    // one name.
    for (const auto& [key, name] : entries) names.emplace(name, key);
    return names;
}

void projected::make_index() {
    if (_indexed) return;
    _projected_names = index(_projected);
    _new_names = index(_new);
    _indexed = true;
}

bool projected::exists(const query::expr& e) const { return _projected.count(e.key()) > 0; }

bool projected::already_projected(const query::expr& e) const { return _new.count(e.key()) > 0; }

std::string_view projected::path(const query::expr& e) const {
    std::string_view candidate;
    const auto it = _projected.find(e.key());
    if (it != _projected.end())
        candidate = it->second;
    else if (e.is_field())
        candidate = e.repr();

    // With "t" implied, "t.$price" becomes "price", while "t2.$price" stays whole. The result is a
    // view, good only while the map entry or `e` lives unchanged.
    if (!_implied.empty() && in_table(candidate, _implied)) candidate.remove_prefix(_implied.size() + 2);
    return candidate;
}

std::string projected::lh(const query::expr& e) const { return std::string(path(e)); }

std::string projected::rh(const query::expr& e) const {
    const std::string_view field = path(e);
    std::string reference;
    reference.reserve(field.size() + 1);
    reference += '$';
    reference += field;
    return reference;
}

// A name held by the same key is no conflict, so projecting an expression again can return the
// name it already has. Available names count as well as pending ones.
bool projected::name_taken(const std::string& key, const std::string& name) {
    make_index();
    for (const auto* names : {&_new_names, &_projected_names}) {
        const auto range = names->equal_range(name);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second != key) return true;
    }
    return false;
}

void projected::set_pending(const std::string& key, const std::string& name) {
    const auto [it, inserted] = _new.try_emplace(key, name);
    if (!inserted) {
        // The old name must leave the index before the assignment below: the index holds a view of
        // that very string, and overwriting it would change a key inside the sorted index.
        if (_indexed) forget_name(_new_names, it->second, key);
        it->second = name;
    }
    // Indexes the texts in the map node, not the parameters, which may be gone after the call.
    if (_indexed) _new_names.emplace(it->second, it->first);
}

void projected::forget_name(names_t& names, std::string_view name, std::string_view key) {
    const auto range = names.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == key) {
            names.erase(it);
            return;
        }
    }
}

std::string projected::project(const query::expr& e, const std::string& prefix) {
    const std::string base = prefix.empty() ? e.repr() : prefix + "." + e.repr();
    std::string name = base;
    // If other expressions hold "a" and "a#2", the result is "a#3". The search ends because the
    // maps hold finitely many names.
    for (int n = 2; name_taken(e.key(), name); ++n) name = base + "#" + std::to_string(n);
    set_pending(e.key(), name);
    LOG(DEBUG) << utils::shown("projected[" + e.repr() + "] := " + prefix + e.repr());
    return name;
}

void projected::project_as(const query::expr& e, const std::string& name) {
    set_pending(e.key(), name);
    LOG(DEBUG) << utils::shown("projected[" + e.repr() + "] := " + name);
}

// A stage that keeps the earlier fields needs this before mark_available, which would otherwise
// drop them.
void projected::project_all() {
    LOG(DEBUG) << "project all";
    // a pending value that is already there stays
    for (const auto& entry : _projected)
        if (!_new.count(entry.first)) set_pending(entry.first, entry.second);
}

void projected::unproject(const std::string& name) {
    LOG(DEBUG) << "unproject " << utils::shown(name);
    for (auto it = _new.begin(); it != _new.end();) {
        if (matches(name, it->second)) {
            // The index entry goes first, since erasing the map entry frees the texts its views
            // point to.
            if (_indexed) forget_name(_new_names, it->second, it->first);
            it = _new.erase(it);
        } else
            ++it;
    }
}

projected projected::pending_only() const {
    projected pending;
    pending._new = _new;
    pending._implied = _implied;
    return pending;
}

void projected::imply(const std::string& name) { _implied = name; }

void projected::mark_available() {
    LOG(DEBUG) << "projected available";
    // Moving a map keeps its nodes in place, so the pending index moved next still points at live
    // texts. The clear() calls then give both moved-from containers a definite empty state.
    _projected = std::move(_new);
    _projected_names = std::move(_new_names);
    _new.clear();
    _new_names.clear();
    // Keys are identity keys: the plain name first, then "\x01" and the identity part.
    for (const auto& entry : _projected) {
        const std::string_view key = entry.first;
        // Most keys do not begin with "_": no search for the identity part.
        if (key.empty() || key[0] != '_') continue;
        // The test is on the expression's name, not on its field path: an expression "total"
        // stored under "_id.total" does not stay pending.
        if (matches("_id", key.substr(0, key.find('\x01')))) set_pending(entry.first, entry.second);
    }
}

}  // namespace tarnelsql
