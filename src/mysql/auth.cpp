/*
 * Computes MD5 and SHA1 digests through OpenSSL, turns them into hexadecimal text and back, and
 * checks a client's login answer against a stored double SHA1. Each hash goes through `digest`,
 * which throws when OpenSSL fails, so no caller goes on with a zeroed result.
 */
#include "mysql/auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "args.h"
#include "log.h"
#include "utils/secret_mask.h"

namespace tarnelsql::mysql::protocol::auth {

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// `c` must have passed is_hex_digit: any other character would reach the last return and give a
// meaningless number.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// `N` must be the output length of `md`: EVP_Digest is not told the size of `out`, and the length
// is compared only after the bytes are written.
template <std::size_t N>
std::array<byte, N> digest(const EVP_MD* md, const void* data, std::size_t length) {
    std::array<byte, N> out{};
    unsigned int written = 0;
    if (EVP_Digest(data, length, out.data(), &written, md, nullptr) != 1 || written != N)
        throw std::runtime_error("Message digest failed");
    return out;
}

template <std::size_t N>
std::string hex(const std::array<byte, N>& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * N);
    for (byte b : digest) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

}  // namespace

bool verify_response(const sha1_t& challenge, const sha1_t& response, const sha1_t& hash) {
    // The client sent SHA1(password) XOR SHA1(challenge + hash); undo the XOR and hash
    // again to compare with the stored hash.
    byte salted[2 * SHA1_LEN];
    // The challenge goes first, as on the client's side; the other order gives a different digest.
    std::copy(challenge.begin(), challenge.end(), salted);
    std::copy(hash.begin(), hash.end(), salted + SHA1_LEN);
    sha1_t mix = digest<SHA1_LEN>(EVP_sha1(), salted, sizeof salted);
    // With the right password, `mix` now holds SHA1(password), and one more SHA1 gives the stored
    // form.
    for (std::size_t i = 0; i < SHA1_LEN; ++i) mix[i] ^= response[i];
    const sha1_t candidate = sha1(mix);
    return CRYPTO_memcmp(candidate.data(), hash.data(), SHA1_LEN) == 0;
}

md5_t md5(const std::string& text) { return digest<MD5_LEN>(EVP_md5(), text.data(), text.size()); }

sha1_t sha1(const std::string& text) { return digest<SHA1_LEN>(EVP_sha1(), text.data(), text.size()); }

// Hashes the 20 raw bytes, not their hexadecimal text; the second round of a stored hash depends
// on that.
sha1_t sha1(const sha1_t& d) { return digest<SHA1_LEN>(EVP_sha1(), d.data(), d.size()); }

std::string to_string(const md5_t& d) { return hex(d); }

std::string to_string(const sha1_t& d) { return hex(d); }

template <>
sha1_t from_string<sha1_t>(const std::string& s) {
    // The text is a password hash: the log lines name the problem, never the text.
    if (s.size() < 2 * SHA1_LEN && s.size() % 2 == 0) {
        LOG(ERROR) << "Array of size " << SHA1_LEN << " was not completely filled from string " << utils::secret_mask;
        throw std::runtime_error("Given hash is too short");
    }
    // Short texts of odd length end here too: 38 digits fail above, 39 here. Past this point there
    // are exactly 40 characters, so the loop below stays in range.
    if (s.size() != 2 * SHA1_LEN) {
        LOG(ERROR) << "String " << utils::secret_mask << " was not fully consumed when filling array of size "
                   << SHA1_LEN;
        throw std::runtime_error("Given hash is too long");
    }
    if (!std::all_of(s.begin(), s.end(), is_hex_digit)) throw std::invalid_argument("Given hash is not hexadecimal");
    sha1_t out{};
    // The first digit of a pair is the high half: "a7" gives 10 << 4 | 7 = 167.
    for (std::size_t i = 0; i < SHA1_LEN; ++i)
        out[i] = static_cast<byte>(hex_value(s[2 * i]) << 4 | hex_value(s[2 * i + 1]));
    return out;
}

// The test for a positive length comes first: a negative one would become a huge size in the cast,
// and zero would accept an empty text.
bool is_hash(const std::string& hash, short length) {
    return length > 0 && hash.size() == 2 * static_cast<std::size_t>(length) &&
           std::all_of(hash.begin(), hash.end(), is_hex_digit);
}

bool is_sha1(const std::string& hash) { return is_hash(hash, 20); }

void print_hash(const args& args) {
    std::cout << "To use this password as TarnelSQL root password, "
              << "add the following to the configuration file at '" << args.config_file << "' :" << std::endl;
    // The inner call takes the string overload, the outer one the digest overload.
    std::cout << "root-pwhash = " << to_string(sha1(sha1(args.password))) << std::endl;
}

}  // namespace tarnelsql::mysql::protocol::auth
