#include "state.h"

#include <openssl/evp.h>

namespace standin {

std::string md5_hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0xf]);
    }
    return hex;
}

std::string mongodb_cr_credential(const std::string& user, const std::string& password) {
    return md5_hex(user + ":mongo:" + password);
}

}  // namespace standin
