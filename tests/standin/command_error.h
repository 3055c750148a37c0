#pragma once
// A command that fails: answered with {"ok": 0, "errmsg", "code", "codeName"}.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace standin {

class command_error : public std::runtime_error {
public:
    // `code` is never 0: the driver aborts on a failed reply with code 0.
    command_error(int32_t code, const std::string& code_name, const std::string& message)
        : std::runtime_error(message), _code(code ? code : 1), _code_name(code_name) {}

    int32_t code() const { return _code; }
    const std::string& code_name() const { return _code_name; }

private:
    int32_t _code;
    std::string _code_name;
};

}  // namespace standin
