/*
 * Prints a buffer in rows of 16 bytes; a length of zero or less prints nothing.
 */
#include "utils/hexdump.h"

#include <cctype>
#include <cstdio>
#include <iostream>

namespace tarnelsql::utils {

void hexdump(std::ostream& out, const unsigned char* ptr, int buflen) {
    char field[16];
    // The counter is wider than int because row + 16 could overflow an int when buflen is near its
    // maximum.
    for (long long row = 0; row < buflen; row += 16) {
        std::snprintf(field, sizeof field, "%06x: ", static_cast<unsigned>(row));
        out << field;
        for (long long j = 0; j < 16; ++j) {
            if (row + j < buflen) {
                std::snprintf(field, sizeof field, "%02x ", ptr[row + j]);
                out << field;
            } else {
                // Blanks as wide as one byte keep the character column aligned: with 20 bytes, the
                // second row has 4 bytes and 12 such gaps.
                out << "   ";
            }
        }
        out << ' ';
        for (long long j = 0; j < 16 && row + j < buflen; ++j) {
            const unsigned char c = ptr[row + j];
            out << (std::isprint(c) ? static_cast<char>(c) : '.');
        }
        out << '\n';
    }
}

void hexdump(const unsigned char* ptr, int buflen) { hexdump(std::cout, ptr, buflen); }

}  // namespace tarnelsql::utils
