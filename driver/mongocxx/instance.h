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
};

}  // namespace mongocxx
