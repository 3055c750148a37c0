#pragma once
// A 12-byte BSON object id.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bsoncxx {

class oid {
public:
    // A new, unique id.
    oid();
    // From 24 hexadecimal digits; throws bsoncxx::exception otherwise.
    explicit oid(std::string_view hex);
    // From the 12 raw bytes at `bytes`.
    static oid from_bytes(const std::uint8_t* bytes);

    // 24 lower-case hexadecimal digits.
    std::string to_string() const;
    const std::uint8_t* bytes() const { return _bytes.data(); }

    bool operator==(const oid& other) const { return _bytes == other._bytes; }
    bool operator!=(const oid& other) const { return _bytes != other._bytes; }

private:
    struct raw_tag {};
    explicit oid(raw_tag) {}
    std::array<std::uint8_t, 12> _bytes{};
};

}  // namespace bsoncxx
