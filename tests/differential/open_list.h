#pragma once
// The statements known to differ on main, each with its class (open_differences.txt). The
// list only shrinks: an entry whose statement no longer differs fails the test, so a fix
// removes the entries it mends.
#include <map>
#include <string>
#include <vector>

namespace differential {

// The class of statements with more than one right answer (ties under an ORDER BY, sums of
// doubles taken in another order): listed so that either answer passes, never stale.
inline constexpr const char unstable_class[] = "more than one right answer";

class open_list {
public:
    // Lines "class | statement"; blank lines and lines starting with '#' are skipped.
    explicit open_list(const std::string& path);

    // The class of `key`'s entry, or nothing when it has none.
    const std::string* find(const std::string& key) const;
    // Notes that `key` ran and whether it differed.
    void ran(const std::string& key, bool differed);
    std::size_t size() const { return _entries.size(); }
    // Entries whose statement ran without a difference; with `all_ran`, also those that did
    // not run at all (the fixed set of seeds runs every listed statement).
    std::vector<std::string> stale(bool all_ran) const;

private:
    struct entry {
        std::string _class;
        bool _ran = false;
        bool _differed = false;
    };
    std::map<std::string, entry> _entries;
};

}  // namespace differential
