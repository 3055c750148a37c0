#pragma once
// Base64 (RFC 4648): the standard alphabet with "=" padding, or the URL-safe one with ".".
#include <cstddef>
#include <string>
#include <string_view>

std::string base64_encode(unsigned char const* bytes_to_encode, size_t in_len, bool url = false);
std::string base64_encode(const std::string& s, bool url = false);
std::string base64_encode(std::string_view s, bool url = false);

// Standard alphabet, broken into lines of 64 (PEM) or 76 (MIME) characters.
std::string base64_encode_pem(const std::string& s);
std::string base64_encode_pem(std::string_view s);
std::string base64_encode_mime(const std::string& s);
std::string base64_encode_mime(std::string_view s);

// Accepts both alphabets and both pad characters; throws std::runtime_error on bad input.
std::string base64_decode(const std::string& s, bool remove_linebreaks = false);
std::string base64_decode(std::string_view s, bool remove_linebreaks = false);
