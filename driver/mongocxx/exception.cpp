#include "mongocxx/exception.h"

namespace mongocxx {

namespace {

class category : public std::error_category {
public:
    const char* name() const noexcept override { return "mongocxx"; }

    std::string message(int code) const override {
        switch (static_cast<error_code>(code)) {
            case error_code::k_invalid_uri: return "an invalid connection string was given";
            case error_code::k_instance_already_created: return "the driver instance was already created";
            case error_code::k_cannot_create_client: return "the backend client cannot be created";
            case error_code::k_server_error: return "the server reported an error";
        }
        return "unknown driver error";
    }
};

}  // namespace

const std::error_category& error_category() {
    static const category instance;
    return instance;
}

std::error_code make_error_code(error_code e) { return std::error_code(static_cast<int>(e), error_category()); }

}  // namespace mongocxx
