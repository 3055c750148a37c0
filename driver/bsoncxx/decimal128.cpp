/*
 * Converts a decimal number between its text and its two 64-bit halves, leaving the parsing and
 * the formatting to libbson.
 */
#include "bsoncxx/decimal128.h"

#include <bson/bson.h>

#include "bsoncxx/exception.h"

namespace bsoncxx {

decimal128::decimal128(std::string_view text) {
    bson_decimal128_t dec;
    // The length is passed along because a string_view need not end in a NUL.
    if (!bson_decimal128_from_string_w_len(text.data(), static_cast<int>(text.size()), &dec)) {
        throw exception("not a decimal128 number: " + std::string(text));
    }
    _high = dec.high;
    _low = dec.low;
}

std::string decimal128::to_string() const {
    bson_decimal128_t dec;
    dec.high = _high;
    dec.low = _low;
    char text[BSON_DECIMAL128_STRING];
    bson_decimal128_to_string(&dec, text);
    return text;
}

}  // namespace bsoncxx
