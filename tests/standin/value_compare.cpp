#include "value_compare.h"

#include "value.h"

namespace standin {
namespace {

value or_null(const bson_iter_t* v) { return v ? value(v) : value::null(); }

}  // namespace

bool same_bracket(const bson_iter_t* a, const bson_iter_t* b) {
    return type_bracket(or_null(a)) == type_bracket(or_null(b));
}

int compare_values(const bson_iter_t* a, const bson_iter_t* b) { return compare(or_null(a), or_null(b)); }

}  // namespace standin
