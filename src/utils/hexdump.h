#pragma once
// Hexadecimal dump of a byte buffer, for debugging packet buffers.
#include <ostream>

namespace tarnelsql::utils {

// One line per 16 bytes: offset, the bytes in hexadecimal, then the printable ones.
void hexdump(std::ostream& out, const unsigned char* ptr, int buflen);
// The same to standard output.
void hexdump(const unsigned char* ptr, int buflen);

}  // namespace tarnelsql::utils
