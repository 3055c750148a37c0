#pragma once
// A 128-bit IEEE 754-2008 decimal, held as its two 64-bit halves.
#include <cstdint>
#include <string>
#include <string_view>

namespace bsoncxx {

class decimal128 {
public:
    decimal128() = default;
    decimal128(std::uint64_t high, std::uint64_t low) : _high(high), _low(low) {}
    // From its text ("1.5", "-Infinity", "NaN", ...); throws bsoncxx::exception otherwise.
    explicit decimal128(std::string_view text);

    // The shortest text that reads back to the same value, as libbson writes it.
    std::string to_string() const;
    std::uint64_t high() const { return _high; }
    std::uint64_t low() const { return _low; }

    bool operator==(const decimal128& o) const { return _high == o._high && _low == o._low; }
    bool operator!=(const decimal128& o) const { return !(*this == o); }

private:
    std::uint64_t _high = 0;
    std::uint64_t _low = 0;
};

}  // namespace bsoncxx
