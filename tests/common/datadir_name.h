#pragma once
// The engine's data directories are named by four groups of four lower-case hexadecimal
// digits joined by hyphens.
#include <string>

inline bool is_datadir_name(const std::string& name) {
    if (name.size() != 19) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool ok = i % 5 == 4 ? c == '-' : (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!ok) return false;
    }
    return true;
}
