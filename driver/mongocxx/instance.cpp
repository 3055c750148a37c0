#include "mongocxx/instance.h"

#include <mongoc/mongoc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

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
    no_shared_counters();
    current_instance = this;
}

void instance::no_shared_counters() {
    // The variable keeps mongoc_init from making the file; a file already made loses its name
    // at once (the mapping stays this process's own).
    setenv("MONGOC_DISABLE_SHM", "1", 1);
    shm_unlink(("/mongoc-" + std::to_string(getpid())).c_str());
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
