// The text MySQL stores for a quotient of two integers where it writes the value into a text
// (a UNION's text column): the DECIMAL it computed, nine decimals cut rather than rounded
// (1 / 7 is 0.142857142, 4 / 8 is 0.500000000), and 0 for a zero dividend.
#include <cstdint>

#include "exception.h"
#include "query/expr_kinds.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;

// The decimals MySQL computes a quotient of integers to, and 10 to that power.
constexpr std::int32_t quotient_digits = 9;
constexpr std::int64_t quotient_unit = 1000000000;

template <typename Left, typename Right>
void binary(sub_document doc, const char* op, Left left, Right right) {
    doc.append(kvp(op, [&](sub_array operands) {
        operands.append(left);
        operands.append(right);
    }));
}

void absolute(sub_document doc, const char* value) { doc.append(kvp("$abs", value)); }

}  // namespace

void check_stored_text(const query::expr& e) {
    // Of other quotients MySQL writes as many decimals as its DECIMAL arithmetic kept, which
    // the backend's doubles do not tell.
    if (query::is_whole_quotient(e) || !query::form_of(e).exact || !query::carries_quotient(e)) return;
    throw not_supported(
        "A quotient of numbers that are not both integers, an average, or a value computed from one, written "
        "into a text (a UNION's text column, an inserted text)");
}

void stage::write_stored_text(sub_document doc, query::expr::const_iterator it) {
    const query::expr& e = **it;
    check_stored_text(e);
    if (query::is_whole_quotient(e)) return write_quotient_text(doc, e);
    write_text(doc, it);
}

void stage::write_quotient_text(sub_document doc, const query::expr& e) {
    // With r the remainder of n / d (the sign of n), the whole part is (n - r) / d and the
    // decimals floor(|r| * 10^9 / |d|), both exact in doubles while |d| * 10^9 is below 2^53.
    const auto missing = [&](sub_document d) {
        d.append(kvp("$or", [&](sub_array terms) {
            terms.append([&](sub_document t) { binary(t, "$lte", "$$dividend", bsoncxx::types::b_null{}); });
            terms.append([&](sub_document t) { binary(t, "$lte", "$$divisor", bsoncxx::types::b_null{}); });
            terms.append([&](sub_document t) { binary(t, "$eq", "$$divisor", 0); });
        }));
    };
    const auto sign = [&](sub_document d) {
        d.append(kvp("$cond", [&](sub_array branches) {
            branches.append([&](sub_document test) {
                binary(
                    test, "$ne", [&](sub_document lt) { binary(lt, "$lt", "$$dividend", 0); },
                    [&](sub_document lt) { binary(lt, "$lt", "$$divisor", 0); });
            });
            branches.append("-");
            branches.append("");
        }));
    };
    const auto whole = [&](sub_document d) {
        d.append(kvp("$toString", [&](sub_document as_long) {
            as_long.append(kvp("$toLong", [&](sub_document abs) {
                abs.append(kvp("$abs", [&](sub_document quotient) {
                    binary(
                        quotient, "$divide",
                        [&](sub_document difference) { binary(difference, "$subtract", "$$dividend", "$$rest"); },
                        "$$divisor");
                }));
            }));
        }));
    };
    // 10^9 plus the decimals, written from its second digit: the decimals with leading zeros.
    const auto decimals = [&](sub_document d) {
        d.append(kvp("$substrCP", [&](sub_array operands) {
            operands.append([&](sub_document text) {
                text.append(kvp("$toString", [&](sub_document padded) {
                    binary(padded, "$add", quotient_unit, [&](sub_document as_long) {
                        as_long.append(kvp("$toLong", [&](sub_document floor) {
                            floor.append(kvp("$floor", [&](sub_document quotient) {
                                binary(
                                    quotient, "$divide",
                                    [&](sub_document product) {
                                        binary(
                                            product, "$multiply", [&](sub_document a) { absolute(a, "$$rest"); },
                                            quotient_unit);
                                    },
                                    [&](sub_document a) { absolute(a, "$$divisor"); });
                            }));
                        }));
                    });
                }));
            });
            operands.append(1);
            operands.append(quotient_digits);
        }));
    };
    const auto text = [&](sub_document d) {
        d.append(kvp("$let", [&](sub_document let) {
            let.append(kvp("vars", [&](sub_document vars) {
                vars.append(kvp("rest", [&](sub_document mod) { binary(mod, "$mod", "$$dividend", "$$divisor"); }));
            }));
            let.append(kvp("in", [&](sub_document in) {
                in.append(kvp("$concat", [&](sub_array parts) {
                    parts.append(sign);
                    parts.append(whole);
                    parts.append(".");
                    parts.append(decimals);
                }));
            }));
        }));
    };
    doc.append(kvp("$let", [&](sub_document let) {
        let.append(kvp("vars", [&](sub_document vars) {
            append_number_kvp(vars, "dividend", e.args_begin());
            append_number_kvp(vars, "divisor", e.args_begin() + 1);
        }));
        let.append(kvp("in", [&](sub_document in) {
            in.append(kvp("$switch", [&](sub_document sw) {
                sw.append(kvp("branches", [&](sub_array branches) {
                    branches.append([&](sub_document branch) {
                        branch.append(kvp("case", missing));
                        branch.append(kvp("then", bsoncxx::types::b_null{}));
                    });
                    branches.append([&](sub_document branch) {
                        branch.append(kvp("case", [&](sub_document t) { binary(t, "$eq", "$$dividend", 0); }));
                        branch.append(kvp("then", "0"));
                    });
                }));
                sw.append(kvp("default", text));
            }));
        }));
    }));
}

}  // namespace tarnelsql::stage
