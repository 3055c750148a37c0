/*
 * Carries documents between bsoncxx and libmongoc's bson_t, and turns a failed call's bson_error_t
 * into an exception.
 */
#include "mongocxx/libmongoc.h"

#include <cstring>
#include <optional>

#include "bsoncxx/exception.h"
#include "mongocxx/exception.h"

namespace mongocxx {
namespace libmongoc {

bson_t borrow(bsoncxx::document::view view) {
    bson_t doc;
    // Copies nothing: it checks the length stored in the bytes against view.length() and points
    // doc at them.
    if (!bson_init_static(&doc, view.data(), view.length())) {
        throw bsoncxx::exception("the bytes are no BSON document");
    }
    return doc;
}

bsoncxx::document::value copy(const bson_t* doc) {
    return bsoncxx::document::value(bsoncxx::document::view(bson_get_data(doc), doc->len));
}

void throw_error(const bson_error_t& error, const bson_t* reply) {
    std::optional<bsoncxx::document::value> raw;
    if (reply != nullptr && !bson_empty(reply)) raw = copy(reply);
    // The bound keeps the read inside the array even if no NUL ends the text.
    const std::string message(error.message, strnlen(error.message, sizeof error.message));
    throw operation_exception(make_libmongoc_error_code(error.domain), message, std::move(raw));
}

}  // namespace libmongoc
}  // namespace mongocxx
