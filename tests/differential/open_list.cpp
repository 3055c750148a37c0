/*
 * Holds the listed statements in a map from statement text to class and two flags. The constructor
 * fills it, ran() updates the flags after each run, and stale() reads them, so it belongs after
 * the last run.
 */
#include "open_list.h"

#include <fstream>
#include <stdexcept>

namespace differential {

open_list::open_list(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t bar = line.find(" | ");
        // The first separator splits the line, so a statement may hold " | " itself. "ties |
        // SELECT 1" has bar 4: the class is "ties" and the key starts at 7. A bar at 0 would mean
        // an empty class.
        if (bar == std::string::npos || bar == 0)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": not \"class | statement\"");
        const std::string key = line.substr(bar + 3);
        if (!_entries.emplace(key, entry{line.substr(0, bar)}).second)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": listed twice");
    }
}

const std::string* open_list::find(const std::string& key) const {
    const auto found = _entries.find(key);
    return found == _entries.end() ? nullptr : &found->second._class;
}

void open_list::ran(const std::string& key, bool differed) {
    const auto found = _entries.find(key);
    if (found == _entries.end()) return;
    found->second._ran = true;
    // One difference is enough: a later run that matches does not clear the flag.
    found->second._differed = found->second._differed || differed;
}

std::vector<std::string> open_list::stale(bool all_ran) const {
    std::vector<std::string> out;
    for (const auto& [key, e] : _entries) {
        // A statement with more than one right answer matches MariaDB's in some runs only.
        const bool unstable = e._class.rfind(unstable_class, 0) == 0;
        if (e._ran && !e._differed && !unstable)
            out.push_back("now passes: remove it from the list: " + e._class + " | " + key);
        // This applies to unstable entries too, since they are excused only from having to differ.
        if (!e._ran && all_ran)
            out.push_back("not run by the fixed seeds: remove it from the list: " + e._class + " | " + key);
    }
    return out;
}

}  // namespace differential
