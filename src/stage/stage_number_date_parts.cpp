// The parts of a date that MySQL reads from a number's digits also where the month or the
// day is zero (DAY(20210300) is 0, MONTH(0) is 0): no pipeline date holds such a day, so the
// part is taken from the digits themselves.
#include <cstdint>

#include "query/expr_kinds.h"
#include "stage/number_date_forms.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;

// A part as digits of YYYYMMDDhhmmss: (digits / divisor) mod modulus (no modulus: 0); a
// quarter is that month's quarter.
struct digit_part {
    // Removes the digits to the right of the part: 20210300000000 / 100000000 leaves 202103.
    std::int64_t divisor;
    // Removes the digits to the left of the part: 202103 mod 100 is 3. The value 0 marks a part
    // that keeps them.
    std::int64_t modulus;
    // Set for a quarter alone, whose month is divided by 3 and rounded up at the end.
    bool quarter = false;
};

// The weight of one month in the fourteen digits, with DDhhmmss to its right. It serves both as a
// divisor and as the amount that raises a zero month to the first.
constexpr std::int64_t month_unit = 100000000;
// The weight of one day, with hhmmss to its right.
constexpr std::int64_t day_unit = 1000000;

// Year and year_month start at the leftmost digit and need no modulus. For 20210300000000 the
// results are year 2021, month 3, day 0 and year_month 202103.
digit_part digits_of(query::date_field field) {
    switch (field) {
        case query::date_field::year: return {month_unit * 100, 0};
        case query::date_field::month: return {month_unit, 100};
        case query::date_field::day: return {day_unit, 100};
        case query::date_field::quarter: return {month_unit, 100, true};
        case query::date_field::year_month: return {month_unit, 0};
    }
    // Reached just for a value outside the listed enumerators, which is then treated as
    // year_month.
    return {month_unit, 0};
}

// {"$eq": [{"$mod": [{"$toLong": {"$floor": {"$divide": ["$$d", unit]}}}, 100]}, 0]}: the
// month or day of the digits is zero.
void append_zero_field(sub_document doc, std::int64_t unit) {
    // Reads $$d, so it must be placed inside the $let that binds d. For 20210300000000 the day
    // unit leaves 20210300, whose remainder by 100 is 0, so the test holds; the month unit leaves
    // 202103 and remainder 3, so it fails.
    doc.append(kvp("$eq", [&](sub_array operands) {
        operands.append([&](sub_document mod) {
            mod.append(kvp("$mod", [&](sub_array pair) {
                pair.append([&](sub_document to_long) {
                    // $divide may give a fraction; $floor drops it and $toLong makes the quotient
                    // a 64-bit integer for $mod. Fourteen digits are below 2^53, so a double holds
                    // them exactly.
                    to_long.append(kvp("$toLong", [&](sub_document floor) {
                        floor.append(kvp("$floor", [&](sub_document divide) {
                            divide.append(kvp("$divide", [&](sub_array a) { a.append("$$d", unit); }));
                        }));
                    }));
                });
                pair.append(std::int64_t{100});
            }));
        });
        operands.append(std::int64_t{0});
    }));
}

}  // namespace

// Writes the part and returns true, or returns false with ret untouched so that the caller can go
// on to the ordinary date operators. The number is first made whole (n), then brought to fourteen
// digits (d), then checked, and the part is cut from it.
bool stage::build_number_date_part(sub_document ret, const query::expr& exp) {
    const auto field = query::zero_tolerant_part(exp.get_type());
    // No field means that the kind is not a part that MySQL reads from zero months or days.
    if (!field || exp.arg_count() < 1) return false;
    const query::expr& e = *exp.arg(0);
    // Texts and real dates are left to the ordinary conversion.
    if (!query::is_number_or_truth(e)) return false;
    const digit_part part = digits_of(*field);
    // n: the whole number below the value (a negative number is no date); a condition is 1 or 0.
    const auto whole = [&](sub_document n) {
        n.append(kvp("$toLong", [&](sub_document floor) {
            const bool truth =
                e.get_result_type() == bsoncxx::type::k_bool || (e.bson() && e.bson()->type() == bsoncxx::type::k_bool);
            // The type of the expression may not show that a constant is a truth value, hence the
            // second look at the constant itself. A boolean has to become 1 or 0 before $floor,
            // which takes numbers.
            if (!truth) return append_kvp(floor, "$floor", e);
            floor.append(kvp("$floor", [&](sub_document cond) { append_truth_as_number(cond, e); }));
        }));
    };
    // d: the fourteen digits of the date, 0 for MySQL's zero date, null for no date.
    const auto digits = [&](sub_document d) {
        // $switch takes the first branch that holds, so the order of the branches carries the
        // meaning: zero first, then the forms in the order of number_date_forms, which must ascend
        // for the range tests to work.
        d.append(kvp("$switch", [&](sub_document choice) {
            choice.append(kvp("branches", [&](sub_array list) {
                list.append([&](sub_document branch) {
                    branch.append(kvp("case", [&](sub_document eq) {
                        // Zero is tested first because it would otherwise fall under the lower
                        // bound of a form and become null, and MONTH(0) has to be 0.
                        eq.append(kvp("$eq", [&](sub_array operands) { operands.append("$$n", std::int64_t{0}); }));
                    }));
                    branch.append(kvp("then", std::int64_t{0}));
                });
                for (const number_date_form& f : number_date_forms) {
                    list.append([&](sub_document branch) {
                        branch.append(kvp("case", [&](sub_document lt) {
                            // A number under the form's lower bound lies in a gap between forms
                            // and is no date. A NULL n ends here too, since null sorts before
                            // numbers, and so d is null.
                            lt.append(kvp("$lt", [&](sub_array operands) { operands.append("$$n", f.below); }));
                        }));
                        branch.append(kvp("then", bsoncxx::types::b_null{}));
                    });
                    list.append([&](sub_document branch) {
                        branch.append(kvp("case", [&](sub_document lte) {
                            lte.append(kvp("$lte", [&](sub_array operands) { operands.append("$$n", f.last); }));
                        }));
                        branch.append(kvp("then", [&](sub_document product) {
                            // The offset supplies missing century digits and the factor a missing
                            // time. For instance, an offset of 20000000 and a factor of 1000000
                            // turn 210300 into 20210300000000.
                            product.append(kvp("$multiply", [&](sub_array factors) {
                                factors.append([&](sub_document sum) {
                                    sum.append(kvp("$add", [&](sub_array terms) { terms.append("$$n", f.offset); }));
                                });
                                factors.append(f.factor);
                            }));
                        }));
                    });
                }
            }));
            // Reached by numbers above the last form.
            choice.append(kvp("default", bsoncxx::types::b_null{}));
        }));
    };
    // The digits name a date where they are the zero date, or where the date with a zero
    // month or day taken as the first is one (no day 30 in February, no hour 24).
    const auto valid = [&](sub_document doc) {
        // The zero date is let through by its own test, because adding a first month and day to it
        // does not make the check below meaningful.
        doc.append(kvp("$or", [&](sub_array either) {
            either.append([&](sub_document eq) {
                eq.append(kvp("$eq", [&](sub_array operands) { operands.append("$$d", std::int64_t{0}); }));
            });
            either.append([&](sub_document ne) {
                ne.append(kvp("$ne", [&](sub_array operands) {
                    operands.append([&](sub_document to_date) {
                        // The conversion serves as the check, and its result is dropped.
                        // 20210300000000 is tried as 20210301000000 and passes; 20210230000000 has
                        // no zero field, is tried as it stands and gives null.
                        to_date.append(kvp("$toDateTime", [&](sub_document to_string) {
                            to_string.append(kvp("$toString", [&](sub_document add) {
                                add.append(kvp("$add", [&](sub_array terms) {
                                    terms.append("$$d");
                                    // Both tests read the unchanged $$d, so they do not affect
                                    // each other: 20210000000000 gains a month and a day and is
                                    // tried as 20210101000000.
                                    for (const std::int64_t unit : {month_unit, day_unit}) {
                                        terms.append([&](sub_document cond) {
                                            cond.append(kvp("$cond", [&](sub_array branches) {
                                                branches.append([&](sub_document z) { append_zero_field(z, unit); });
                                                branches.append(unit);
                                                branches.append(std::int64_t{0});
                                            }));
                                        });
                                    }
                                }));
                            }));
                        }));
                    });
                    operands.append(bsoncxx::types::b_null{});
                }));
            });
        }));
    };
    // The part: (d / divisor) mod modulus; a quarter is the month's, rounded up.
    const auto value = [&](sub_document doc) {
        const auto digit_value = [&](sub_document f) {
            const auto quotient = [&](sub_document q) {
                q.append(kvp("$toLong", [&](sub_document floor) {
                    floor.append(kvp("$floor", [&](sub_document divide) {
                        divide.append(kvp("$divide", [&](sub_array a) { a.append("$$d", part.divisor); }));
                    }));
                }));
            };
            // A modulus of 0 means that no $mod is written; as an operand it would be a division
            // by zero.
            if (part.modulus == 0) return quotient(f);
            f.append(kvp("$mod", [&](sub_array pair) {
                pair.append(quotient);
                pair.append(part.modulus);
            }));
        };
        if (!part.quarter) return digit_value(doc);
        // Month 3 gives 3 / 3 = 1, month 4 gives 1.33 and so 2, and a zero month stays quarter 0.
        // $toLong turns the result of $ceil back into an integer.
        doc.append(kvp("$toLong", [&](sub_document ceil) {
            ceil.append(kvp("$ceil", [&](sub_document divide) {
                divide.append(kvp("$divide", [&](sub_array a) {
                    a.append(digit_value);
                    a.append(3);
                }));
            }));
        }));
    };
    // Two nested $let are needed because the variables of one $let cannot see each other and d is
    // computed from n. Binding them also spares the repeated evaluation of the operand.
    ret.append(kvp("$let", [&](sub_document outer) {
        outer.append(kvp("vars", [&](sub_document vars) { vars.append(kvp("n", whole)); }));
        outer.append(kvp("in", [&](sub_document in) {
            in.append(kvp("$let", [&](sub_document inner) {
                inner.append(kvp("vars", [&](sub_document vars) { vars.append(kvp("d", digits)); }));
                inner.append(kvp("in", [&](sub_document body) {
                    body.append(kvp("$cond", [&](sub_array branches) {
                        // Either failure makes the part NULL: d is null where the number has no
                        // date form, and valid is false where the digits have a form but name no
                        // day.
                        branches.append([&](sub_document test) {
                            test.append(kvp("$and", [&](sub_array both) {
                                both.append([&](sub_document ne) {
                                    ne.append(kvp("$ne", [&](sub_array operands) {
                                        operands.append("$$d", bsoncxx::types::b_null{});
                                    }));
                                });
                                both.append(valid);
                            }));
                        });
                        branches.append(value);
                        branches.append(bsoncxx::types::b_null{});
                    }));
                }));
            }));
        }));
    }));
    return true;
}

}  // namespace tarnelsql::stage
