#include "backend_outage.h"

namespace tarnelsql {

void backend_outage::note(const mongocxx::exception& e) {
    if (!mongocxx::is_connection_error(e)) return;
    std::lock_guard<std::mutex> lock(_mutex);
    // A failure within the window is the remembered one answered again, or one more login
    // that asked before it: it does not put off the next try.
    const auto now = std::chrono::steady_clock::now();
    if (_failure && now < _until) return;
    if (const auto* operation = dynamic_cast<const mongocxx::operation_exception*>(&e)) {
        _failure = std::make_exception_ptr(*operation);
    } else {
        _failure = std::make_exception_ptr(e);
    }
    _until = now + RETRY_AFTER;
}

void backend_outage::check() const {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_failure && std::chrono::steady_clock::now() < _until) std::rethrow_exception(_failure);
}

}  // namespace tarnelsql
