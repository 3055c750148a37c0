/*
 * Jumps from one character that could begin a key to the next, copying the stretch between
 * unchanged, and tries the pairs in order there. With "%" mapped to ".*", the text "a\%b%" becomes
 * "a\%b.*".
 */
#include "utils/translate.h"

namespace tarnelsql::utils {

std::string translate(const std::string& text, const string_pairs& map, const std::string& prefix,
                      const std::string& suffix) {
    // The backslash is a stop character even when no key begins with it, so that an escaped key is
    // skipped.
    std::string chars = "\\";
    for (const auto& pair : map) {
        if (!pair.first.empty()) chars += pair.first.front();
    }

    std::string result = prefix;
    std::string::size_type last_pos = 0;
    while (last_pos < text.size()) {
        const auto pos = text.find_first_of(chars, last_pos);
        if (pos == std::string::npos) break;
        result.append(text, last_pos, pos - last_pos);

        if (text[pos] == '\\') {
            // An escaped character stays escaped; a final lone backslash is kept as is.
            const auto length = pos + 1 < text.size() ? 2 : 1;
            result.append(text, pos, length);
            last_pos = pos + length;
            continue;
        }

        last_pos = pos + 1;
        bool replaced = false;
        // A key that begins with another key must stand before it in the map, or the shorter one
        // wins.
        for (const auto& [key, value] : map) {
            if (!key.empty() && text.compare(pos, key.size(), key) == 0) {
                result += value;
                last_pos = pos + key.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) result += text[pos];
    }
    if (last_pos < text.size()) result.append(text, last_pos, std::string::npos);
    return result + suffix;
}

}  // namespace tarnelsql::utils
