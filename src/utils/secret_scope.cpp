#include "utils/secret_scope.h"

namespace tarnelsql::utils {

namespace {
thread_local int active_scopes = 0;
}

secret_scope::secret_scope(bool holds_secret) : _counted(holds_secret) {
    if (_counted) ++active_scopes;
}

secret_scope::~secret_scope() {
    if (_counted) --active_scopes;
}

std::string shown(const std::string& text) {
    return active_scopes > 0 ? "(not shown: the statement holds a password)" : text;
}

}  // namespace tarnelsql::utils
