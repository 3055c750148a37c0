#pragma once
// Password-hash helpers of the MySQL native-password login. A stored password hash is
// SHA1(SHA1(password)), kept as 40 hexadecimal digits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnelsql {
class args;
}

namespace tarnelsql::mysql::protocol::auth {

using byte = std::uint8_t;
constexpr std::size_t SHA1_LEN = 20;
constexpr std::size_t MD5_LEN = 16;
using sha1_t = std::array<byte, SHA1_LEN>;
using md5_t = std::array<byte, MD5_LEN>;
// A stored password hash.
using auth_t = sha1_t;
// A client's authentication data.
using bytes = std::vector<byte>;

// The server side of mysql_native_password: whether `response` is what a client that knows
// the password behind `hash` answers to `challenge`. Compares in constant time.
bool verify_response(const sha1_t& challenge, const sha1_t& response, const sha1_t& hash);

md5_t md5(const std::string& text);
sha1_t sha1(const std::string& text);
sha1_t sha1(const sha1_t& digest);

// Each byte as two lower-case hexadecimal digits.
std::string to_string(const md5_t& digest);
std::string to_string(const sha1_t& digest);

// Reads a hash written as hexadecimal digits, in either case. A text that is too short
// raises std::runtime_error "Given hash is too short", one too long or of odd length "Given
// hash is too long", and one with a character that is no hexadecimal digit
// std::invalid_argument. Only sha1_t is provided.
template <typename T>
T from_string(const std::string& s);
template <>
sha1_t from_string<sha1_t>(const std::string& s);

// Whether `hash` is exactly 2 * `length` hexadecimal digits, in either case.
bool is_hash(const std::string& hash, short length);

// Whether `hash` is a SHA1 digest written as 40 hexadecimal digits.
bool is_sha1(const std::string& hash);

// The answer to "generate-password-hash": the configuration line that sets the root
// password hash for the password held in `args`. The password itself is never written.
void print_hash(const args& args);

}  // namespace tarnelsql::mysql::protocol::auth
