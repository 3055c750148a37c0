#pragma once
// Password-hash helpers of the MySQL native-password login.
#include <string>

namespace tarnelsql::mysql::protocol::auth {

// Whether `hash` is exactly 2 * `length` hexadecimal digits, in either case.
bool is_hash(const std::string& hash, short length);

// Whether `hash` is a SHA1 digest written as 40 hexadecimal digits.
bool is_sha1(const std::string& hash);

}  // namespace tarnelsql::mysql::protocol::auth
