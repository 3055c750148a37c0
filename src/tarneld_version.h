#pragma once
// Backend server versions: the four-part number "major.minor.patch-extra" and the ranges
// of versions this gateway works with.
#include <list>
#include <ostream>
#include <utility>

namespace tarnelsql {

struct version_t {
    int major;
    int minor;
    int patch;
    int extra;  // the build number after the dash; 0 when there is none
};

// Ordered by major, minor, patch, extra.
bool operator==(const version_t& a, const version_t& b);
bool operator!=(const version_t& a, const version_t& b);
bool operator<(const version_t& a, const version_t& b);
bool operator>(const version_t& a, const version_t& b);
bool operator<=(const version_t& a, const version_t& b);
bool operator>=(const version_t& a, const version_t& b);

// "major.minor.patch", then "-extra" when extra is above 0.
std::ostream& operator<<(std::ostream& out, const version_t& v);

// Supported versions: each pair from its first version (included) to its second (excluded).
extern const std::list<std::pair<version_t, version_t>> tarneld_versions;

}  // namespace tarnelsql
