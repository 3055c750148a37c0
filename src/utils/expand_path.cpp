#include "utils/expand_path.h"

#include <wordexp.h>

namespace tarnelsql::utils {

std::string expand_path(const std::string& text) {
    if (text.empty()) return {};
    wordexp_t words{};
    // WRDE_NOCMD: a path from a file or the command line must never run a command.
    int rc = wordexp(text.c_str(), &words, WRDE_NOCMD);
    if (rc != 0) {
        // Only WRDE_NOSPACE leaves something allocated.
        if (rc == WRDE_NOSPACE) wordfree(&words);
        return {};
    }
    std::string first = words.we_wordc > 0 ? words.we_wordv[0] : "";
    wordfree(&words);
    return first;
}

}  // namespace tarnelsql::utils
