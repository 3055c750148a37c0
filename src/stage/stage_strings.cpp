// SUBSTR (and LEFT), RIGHT and LOCATE: SQL counts positions from 1, the server from 0, and
// both count characters, so the substring and its arithmetic use the code-point operators
// ("$substrBytes" fails inside a multibyte character).
#include <cstdint>
#include <limits>
#include <string>

#include "check.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;

const char* const substring_operator = "$substrCP";
const char* const character_count_operator = "$strLenCP";
// "$substrCP" takes no negative count: this one reaches the end of any text.
const int32_t to_the_end = std::numeric_limits<int32_t>::max();

// Positions and lengths are integers: a text there is read as the integer it begins with.
constexpr query::number_arg whole = query::number_arg::whole;

// The value of a number constant, a boolean one as 1 or 0; none for anything else.
optional<double> constant_number(const query::expr& e) {
    const auto value = e.bson();
    if (!e.is_constant() || !value) return {};
    switch (value->type()) {
        case bsoncxx::type::k_bool: return value->get_bool().value ? 1 : 0;
        case bsoncxx::type::k_int32: return value->get_int32().value;
        case bsoncxx::type::k_int64: return static_cast<double>(value->get_int64().value);
        case bsoncxx::type::k_double: return value->get_double().value;
        default: return {};
    }
}

}  // namespace

void stage::append_position(sub_array arr, query::expr::const_iterator position) {
    arr.append([&](sub_document doc) {
        doc.append(kvp("$subtract", [&](sub_array operands) {
            append_number(operands, position, whole);
            operands.append(1);
        }));
    });
}

void stage::append_start(sub_array arr, query::expr::const_iterator text, query::expr::const_iterator position) {
    const auto length = [&](sub_array operands) {
        operands.append([&](sub_document doc) { append_text_kvp(doc, character_count_operator, text); });
    };
    // A position of 0 or below counts from the end of the text: -1 is its last character,
    // and one before its first gives the empty text, as the end of the text (0) does.
    const auto from_end = [&](sub_array operands) {
        const auto back = [&](sub_array sum) {
            sum.append([&](sub_document add) {
                add.append(kvp("$add", [&](sub_array terms) {
                    length(terms);
                    append_number(terms, position, whole);
                }));
            });
        };
        operands.append([&](sub_document doc) {
            doc.append(kvp("$cond", [&](sub_array branches) {
                branches.append([&](sub_document lt) {
                    lt.append(kvp("$lt", [&](sub_array compared) {
                        back(compared);
                        compared.append(0);
                    }));
                });
                length(branches);
                back(branches);
            }));
        });
    };
    const auto value = constant_number(**position);
    if (value && *value > 0) return append_position(arr, position);
    if (value && *value == 0) return length(arr);
    if (value) return from_end(arr);
    arr.append([&](sub_document doc) {
        doc.append(kvp("$cond", [&](sub_array branches) {
            branches.append([&](sub_document gt) {
                gt.append(kvp("$gt", [&](sub_array compared) {
                    append_number(compared, position, whole);
                    compared.append(0);
                }));
            });
            append_position(branches, position);
            from_end(branches);
        }));
    });
}

void stage::build_substr(sub_document doc, const query::expr& e) {
    QL_CHECK(e.arg_count() == 2 || e.arg_count() == 3, "SUBSTR with " + std::to_string(e.arg_count()) + " arguments");
    doc.append(kvp(substring_operator, [&](sub_array arr) {
        append_text(arr, e.args_begin());
        append_start(arr, e.args_begin(), e.args_begin() + 1);
        if (e.arg_count() == 2) return arr.append(to_the_end);
        // A length of 0 or below is the empty text.
        const auto length = e.args_begin() + 2;
        const auto count = constant_number(**length);
        if (count && *count > 0) return append_number(arr, length, whole);
        if (count) return arr.append(0);
        arr.append([&](sub_document max) {
            max.append(kvp("$max", [&](sub_array operands) {
                append_number(operands, length, whole);
                operands.append(0);
            }));
        });
    }));
}

void stage::build_right(sub_document doc, const query::expr& e) {
    QL_CHECK(e.arg_count() == 2, "RIGHT with " + std::to_string(e.arg_count()) + " arguments");
    doc.append(kvp(substring_operator, [&](sub_array arr) {
        append_text(arr, e.args_begin());
        // A count longer than the text starts at its first character, not before it.
        arr.append([&](sub_document start) {
            start.append(kvp("$max", [&](sub_array candidates) {
                candidates.append(0);
                candidates.append([&](sub_document sub) {
                    sub.append(kvp("$subtract", [&](sub_array operands) {
                        operands.append([&](sub_document length) {
                            append_text_kvp(length, character_count_operator, e.args_begin());
                        });
                        append_number(operands, e.args_begin() + 1, whole);
                    }));
                });
            }));
        });
        arr.append(to_the_end);
    }));
}

void stage::build_locate(sub_document doc, const query::expr& e) {
    QL_CHECK(e.arg_count() == 2 || e.arg_count() == 3, "LOCATE with " + std::to_string(e.arg_count()) + " arguments");
    // LOCATE(sub, str), POSITION(sub IN str) and INSTR(str, sub) all reach here with the
    // searched text first, and are written in that order.
    doc.append(kvp("$add", [&](sub_array sum) {
        sum.append(1);
        sum.append([&](sub_document instr) {
            instr.append(kvp("$instr", [&](sub_array arr) {
                append_text(arr, e.args_begin());
                append_text(arr, e.args_begin() + 1);
                if (e.arg_count() == 3) {
                    append_position(arr, e.args_begin() + 2);
                } else {
                    arr.append(0);
                }
            }));
        });
    }));
}

}  // namespace tarnelsql::stage
