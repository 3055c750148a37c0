/*
 * Orders versions by comparing four-part keys and prints them as text, next to the table of
 * supported ranges.
 */
#include "tarneld_version.h"

#include <tuple>

namespace tarnelsql {

namespace {
// The tuple compares from left to right and a later part counts only when the earlier ones are
// equal, so 1.4.1-0 is above 1.4.0-3934.
std::tuple<int, int, int, int> key(const version_t& v) { return std::tie(v.major, v.minor, v.patch, v.extra); }
}  // namespace

bool operator==(const version_t& a, const version_t& b) { return key(a) == key(b); }
bool operator!=(const version_t& a, const version_t& b) { return key(a) != key(b); }
bool operator<(const version_t& a, const version_t& b) { return key(a) < key(b); }
bool operator>(const version_t& a, const version_t& b) { return key(a) > key(b); }
bool operator<=(const version_t& a, const version_t& b) { return key(a) <= key(b); }
bool operator>=(const version_t& a, const version_t& b) { return key(a) >= key(b); }

std::ostream& operator<<(std::ostream& out, const version_t& v) {
    out << v.major << "." << v.minor << "." << v.patch;
    if (v.extra > 0) out << "-" << v.extra;
    return out;
}

// The extra part counts here too: 1.4.0 without a build number has extra 0 and lies below the
// first bound.
const std::list<std::pair<version_t, version_t>> tarneld_versions = {
    {version_t{1, 4, 0, 3934}, version_t{99, 99, 99, 999}},
};

}  // namespace tarnelsql
