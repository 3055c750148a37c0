// LIKE and NOT LIKE as the server's regular-expression matches.
#include <string>

#include "check.h"
#include "exception.h"
#include "stage/stage.h"
#include "utils/like.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;

// The tested value first, a text pattern second. A pattern read from a column or any other
// value would have to be compiled per row, which the server's matches cannot do; comparing
// instead would treat '%' and '_' as plain characters.
void check_pattern(const query::expr& e, const char* word) {
    QL_CHECK(e.arg_count() == 2, std::string(word) + " with " + std::to_string(e.arg_count()) + " arguments");
    if (e.arg(1)->get_type() != type::STRING) {
        throw not_supported(std::string(word) + " with a pattern that is not a text constant");
    }
}

}  // namespace

void stage::build_regex(sub_document doc, const query::expr& e) {
    const bool negate = e.get_type() == type::FUNC_NOT_LIKE;
    QL_CHECK(negate || e.get_type() == type::FUNC_LIKE, "Cannot build regex from " + e.func_name());
    check_pattern(e, negate ? "NOT LIKE" : "LIKE");
    if (_projection_expr) {
        build_regex_projection(doc, e, negate);
        return;
    }
    const std::string key = checked_lh(*e.arg(0));
    const std::string pattern = utils::like_to_regex_base(e.arg(1)->value(0));
    const bsoncxx::types::b_regex regex(pattern, "i");
    if (negate) {
        // "$not" alone matches a null or missing field, where NOT LIKE answers NULL: no row.
        doc.append(kvp(key, [&](sub_document inner) {
            inner.append(kvp("$not", regex));
            inner.append(kvp("$ne", bsoncxx::types::b_null{}));
        }));
    } else {
        doc.append(kvp(key, regex));
    }
}

void stage::build_regex_not(sub_document doc, const query::expr& e) {
    QL_CHECK(e.get_type() == type::FUNC_NOT_LIKE, "Cannot build regex from " + e.func_name());
    build_regex(doc, e);
}

void stage::build_regex_projection(sub_document doc, const query::expr& e, bool negate) {
    check_pattern(e, negate ? "NOT LIKE" : "LIKE");
    const std::string pattern = utils::like_to_regex(e.arg(1)->value(0));
    auto match = [&](sub_document regex) {
        regex.append(kvp("$regex", [&](sub_array arr) {
            // A number or a date matches its text.
            append_text(arr, e.args_begin());
            arr.append(pattern);
        }));
    };
    if (negate) {
        doc.append(kvp("$not", match));
    } else {
        match(doc);
    }
}

}  // namespace tarnelsql::stage
