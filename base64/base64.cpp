/*
 * Converts bytes to base64 text and back. The public overloads for std::string and
 * std::string_view funnel into the encode and decode templates; encoding ends in the
 * pointer-and-length base64_encode, and the PEM and MIME forms then add line breaks to its
 * finished result. Decoding works on groups of four characters and reads both alphabets through
 * one lookup, so the caller need not say which one was used. No state is kept between calls.
 */
#include "base64/base64.h"

#include <algorithm>
#include <stdexcept>

namespace {

const char* const base64_chars[2] = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_",
};

// Maps a character to its 6-bit value, the inverse of either row of base64_chars. A pad character
// has no value here, so one in the first two places of a group makes decoding throw.
unsigned int pos_of_char(unsigned char chr) {
    if (chr >= 'A' && chr <= 'Z') return chr - 'A';
    if (chr >= 'a' && chr <= 'z') return chr - 'a' + 26;
    if (chr >= '0' && chr <= '9') return chr - '0' + 52;
    if (chr == '+' || chr == '-') return 62;
    if (chr == '/' || chr == '_') return 63;
    throw std::runtime_error("Input is not valid base64-encoded data.");
}

std::string insert_linebreaks(std::string str, size_t distance) {
    if (str.empty()) return str;
    // The step is one more than the distance because each inserted newline shifts the rest. With
    // 130 characters and distance 64, newlines land at 64 and 129, giving lines of 64, 64 and 2.
    // Text of exactly 64 characters gets none, and no newline ends the text.
    for (size_t pos = distance; pos < str.size(); pos += distance + 1) str.insert(pos, "\n");
    return str;
}

bool is_pad(char c) { return c == '=' || c == '.'; }

template <typename String>
std::string encode(const String& s, bool url) {
    // The bytes must be unsigned: shifting a negative char would give an index outside the
    // alphabet.
    return base64_encode(reinterpret_cast<const unsigned char*>(s.data()), s.size(), url);
}

template <typename String, size_t line_length>
std::string encode_with_linebreaks(const String& s) {
    return insert_linebreaks(encode(s, false), line_length);
}

template <typename String>
std::string decode(const String& encoded, bool remove_linebreaks) {
    if (remove_linebreaks) {
        std::string copy(encoded);
        // Only '\n' is removed; a '\r' left in the text still makes pos_of_char throw.
        copy.erase(std::remove(copy.begin(), copy.end(), '\n'), copy.end());
        return decode(copy, false);
    }
    const size_t length = encoded.size();
    std::string out;
    out.reserve(length / 4 * 3);
    for (size_t pos = 0; pos < length; pos += 4) {
        // One leftover character carries just 6 bits, too few for a byte.
        if (pos + 1 >= length) throw std::runtime_error("Input is not valid base64-encoded data.");
        const unsigned int d0 = pos_of_char(encoded[pos]);
        const unsigned int d1 = pos_of_char(encoded[pos + 1]);
        out.push_back(static_cast<char>(((d0 << 2) | (d1 >> 4)) & 0xff));
        // A missing tail counts as padding, so "TWE" and "TWE=" both give "Ma".
        if (pos + 2 >= length || is_pad(encoded[pos + 2])) continue;
        const unsigned int d2 = pos_of_char(encoded[pos + 2]);
        out.push_back(static_cast<char>((((d1 & 0x0f) << 4) | (d2 >> 2)) & 0xff));
        if (pos + 3 >= length || is_pad(encoded[pos + 3])) continue;
        const unsigned int d3 = pos_of_char(encoded[pos + 3]);
        out.push_back(static_cast<char>((((d2 & 0x03) << 6) | d3) & 0xff));
    }
    return out;
}

}  // namespace

std::string base64_encode(unsigned char const* bytes, size_t in_len, bool url) {
    const char* chars = base64_chars[url ? 1 : 0];
    const char pad = url ? '.' : '=';
    std::string out;
    out.reserve((in_len + 2) / 3 * 4);
    size_t pos = 0;
    // Written as pos + 2 < in_len because in_len - 2 would wrap around for inputs of 0 or 1 byte.
    for (; pos + 2 < in_len; pos += 3) {
        out.push_back(chars[bytes[pos] >> 2]);
        out.push_back(chars[((bytes[pos] & 0x03) << 4) | (bytes[pos + 1] >> 4)]);
        out.push_back(chars[((bytes[pos + 1] & 0x0f) << 2) | (bytes[pos + 2] >> 6)]);
        out.push_back(chars[bytes[pos + 2] & 0x3f]);
    }
    // Two bytes left over: "Ma" (77, 97) gives the indices 19, 22 and 4, so "TWE" and one pad.
    if (in_len - pos == 2) {
        out.push_back(chars[bytes[pos] >> 2]);
        out.push_back(chars[((bytes[pos] & 0x03) << 4) | (bytes[pos + 1] >> 4)]);
        out.push_back(chars[(bytes[pos + 1] & 0x0f) << 2]);
        out.push_back(pad);
    } else if (in_len - pos == 1) {
        out.push_back(chars[bytes[pos] >> 2]);
        out.push_back(chars[(bytes[pos] & 0x03) << 4]);
        out.push_back(pad);
        out.push_back(pad);
    }
    return out;
}

std::string base64_encode(const std::string& s, bool url) { return encode(s, url); }
std::string base64_encode(std::string_view s, bool url) { return encode(s, url); }
std::string base64_encode_pem(const std::string& s) { return encode_with_linebreaks<std::string, 64>(s); }
std::string base64_encode_pem(std::string_view s) { return encode_with_linebreaks<std::string_view, 64>(s); }
std::string base64_encode_mime(const std::string& s) { return encode_with_linebreaks<std::string, 76>(s); }
std::string base64_encode_mime(std::string_view s) { return encode_with_linebreaks<std::string_view, 76>(s); }
std::string base64_decode(const std::string& s, bool remove_linebreaks) { return decode(s, remove_linebreaks); }
std::string base64_decode(std::string_view s, bool remove_linebreaks) { return decode(s, remove_linebreaks); }
