#include "mysql/auth.h"

#include <algorithm>

namespace tarnelsql::mysql::protocol::auth {

namespace {

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool is_hash(const std::string& hash, short length) {
    return length > 0 && hash.size() == 2 * static_cast<std::size_t>(length) &&
           std::all_of(hash.begin(), hash.end(), is_hex_digit);
}

bool is_sha1(const std::string& hash) { return is_hash(hash, 20); }

}  // namespace tarnelsql::mysql::protocol::auth
