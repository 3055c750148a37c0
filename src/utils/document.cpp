#include "utils/document.h"

#include <string_view>

#include "bsoncxx/types.h"

namespace tarnelsql::utils {

bsoncxx::document::view::const_iterator find_element(bsoncxx::document::view view, std::string key) {
    // A loop rather than recursion: a deeply nested document cannot exhaust the stack.
    std::string_view rest(key);
    while (true) {
        const auto dot = rest.find('.');
        const auto it = view.find(rest.substr(0, dot));
        if (dot == std::string_view::npos || it == view.end() || it->type() != bsoncxx::type::k_document) {
            return it;
        }
        view = it->get_document().value;
        rest.remove_prefix(dot + 1);
    }
}

}  // namespace tarnelsql::utils
