#include "mongocxx/instance.h"

#include <mongoc/mongoc.h>

#include <atomic>

#include "mongocxx/exception.h"

namespace mongocxx {

namespace {
// libmongoc may be set up and torn down once per process only.
std::atomic<bool> created{false};
instance* current_instance = nullptr;
}  // namespace

instance::instance() {
    if (created.exchange(true)) {
        throw exception(error_code::k_instance_already_created, "only one driver instance may be created");
    }
    mongoc_init();
    current_instance = this;
}

instance::~instance() {
    current_instance = nullptr;
    mongoc_cleanup();
}

instance& instance::current() {
    if (current_instance == nullptr) {
        static instance process_instance;
    }
    return *current_instance;
}

}  // namespace mongocxx
