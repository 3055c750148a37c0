#include "utils/secret_scope.h"

#include <cstddef>

#include "utils/text.h"

namespace tarnelsql::utils {

namespace {
thread_local int active_scopes = 0;
// Expression texts come from the client's statement: as long as a debug line may be.
constexpr std::size_t shown_limit = 16384;
}  // namespace

secret_scope::secret_scope(bool holds_secret) : _counted(holds_secret) {
    if (_counted) ++active_scopes;
}

secret_scope::~secret_scope() {
    if (_counted) --active_scopes;
}

std::string shown(const std::string& text) {
    return active_scopes > 0 ? "(not shown: the statement holds a password)" : log_text(text, shown_limit);
}

}  // namespace tarnelsql::utils
