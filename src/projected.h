#pragma once
// The projected-name map of one pipeline: for each expression that an earlier stage made
// available, the field path that holds its value. Keyed by the expression's identity key
// (`query::expr::key()`), so different expressions never share an entry even when their
// canonical names print alike.
//
// A stage records what it makes available as pending entries and calls `mark_available`
// once its document is complete; until then `lh`, `rh` and `exists` see the names that
// held before the stage.
#include <map>
#include <string>
#include <string_view>

namespace tarnelsql {

namespace query {
class expr;
}

class projected {
public:
    projected() = default;
    // A copy indexes its own entries: the name index holds views of the map's texts.
    projected(const projected& other);
    projected& operator=(const projected& other);
    projected(projected&& other) = default;
    projected& operator=(projected&& other) = default;
    ~projected() = default;

    // Available entries only; pending ones do not count.
    bool exists(const query::expr& e) const;
    // A pending entry of the stage being built.
    bool already_projected(const query::expr& e) const;
    // The field path of `e`: its available entry, else the canonical text of a field or
    // reference, else the empty text; a leading implied prefix + ".$" is removed.
    std::string lh(const query::expr& e) const;
    // "$" + lh(e).
    std::string rh(const query::expr& e) const;

    // Records `e` as pending under prefix + "." + its canonical text (the text alone for an
    // empty prefix) and returns that name. When a different expression already holds that
    // name, the name gets "#2", "#3", ... so that two values never share one field.
    std::string project(const query::expr& e, const std::string& prefix);
    // Records `e` as pending under `name`.
    void project_as(const query::expr& e, const std::string& name);
    // Every available entry becomes pending too, unless its key is pending already.
    void project_all();
    // Drops the pending entries whose name is `name` or lies below it ("name.").
    void unproject(const std::string& name);
    void imply(const std::string& name);
    // This map's pending entries and implied prefix without its available entries: what a
    // stage that names the fields its own way works on before it puts this map back.
    projected pending_only() const;
    // The pending entries become the available ones; "_id" entries stay pending as well.
    void mark_available();

    // available: expression key -> field path
    std::map<std::string, std::string> _projected;
    // pending entries of the stage being built
    std::map<std::string, std::string> _new;
    // the implied alias prefix
    std::string _implied;

private:
    // field path -> the keys of the entries that use it, for each of the two maps; views of
    // the texts in the map's nodes, which stay in place until their entry is erased. Only
    // numbering a name reads it: it is made then and kept up to date from then on.
    using names_t = std::multimap<std::string_view, std::string_view>;

    // lh(e) as a view of the map's text or of the expression's own.
    std::string_view path(const query::expr& e) const;
    bool name_taken(const std::string& key, const std::string& name);
    // Records the pending entry and its name in the index.
    void set_pending(const std::string& key, const std::string& name);
    static void forget_name(names_t& names, std::string_view name, std::string_view key);
    // The index of every entry of `entries`.
    static names_t index(const std::map<std::string, std::string>& entries);
    // Makes both indexes unless they are there.
    void make_index();

    bool _indexed = false;
    names_t _projected_names;
    names_t _new_names;
};

}  // namespace tarnelsql
