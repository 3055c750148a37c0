#pragma once
// The driver's process-wide set-up: exactly one instance per process, created before any
// client and destroyed after the last one.
namespace mongocxx {

class instance {
public:
    // Throws mongocxx::exception when an instance was already created in this process.
    instance();
    ~instance();
    instance(const instance&) = delete;
    instance& operator=(const instance&) = delete;

    // The process's instance, created on first use when none was created before.
    static instance& current();

    // Keeps libmongoc's counters out of /dev/shm: a process ended by a signal would leave
    // /dev/shm/mongoc-<pid>, and a later process with that id would warn on standard error.
    // The constructor calls it after set-up; a program calls it first thing as well, since the
    // library may have set itself up as it was loaded.
    static void no_shared_counters();
};

}  // namespace mongocxx
