#pragma once
// What logins know of a backend that just failed to answer. Every session has its own driver
// client, so without this each login queued behind the workers would wait the whole connect
// timeout on the same dead backend: a login that starts shortly after another one lost the
// backend answers that failure at once.
#include <chrono>
#include <exception>
#include <mutex>

#include "mongocxx/exception.h"

namespace tarnelsql {

class backend_outage {
public:
    // How long a lost backend is taken as lost without asking it again.
    static constexpr std::chrono::milliseconds RETRY_AFTER{2000};

    // Remembers a failure that says the backend cannot be reached (other failures are the
    // backend's own answers and say nothing of the next login).
    void note(const mongocxx::exception& e);
    // Throws the remembered failure while it is recent.
    void check() const;

private:
    mutable std::mutex _mutex;
    // The failure as it was thrown (an operation failure keeps its kind and its message).
    std::exception_ptr _failure;
    std::chrono::steady_clock::time_point _until;
};

}  // namespace tarnelsql
