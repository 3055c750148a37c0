// MySQL's text of a number where a pipeline makes one (CAST AS CHAR, CONCAT, a UNION's text
// column): an exact number with its scale (10.0, 0.50), a double of fixed decimals with
// them (ROUND(1e3, 2) is 1000.00), another double in MySQL's form of its shortest digits
// (4.294967301e19 where the backend writes 4.294967301e+19, 0.00001 for its 1e-05).
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "exception.h"
#include "query/expr_kinds.h"
#include "stage/stage.h"
#include "utils/number_text.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;

// Enough zeros for any padding below: a scale, or the zeros of a double written in full.
const std::string zeros(40, '0');

// From this magnitude of |x| * 10^d on, a double holds no fraction to round there.
constexpr double exact_whole = 0x1p53;

// MySQL writes a double in full from 15 places before the point to 15 after it.
constexpr int widest_fixed = 15;

// {"$arrayElemAt": ["$$found.captures", i]}
void capture(sub_document doc, const char* found, int i) {
    // found is the name of a $let variable without its dollar signs. Indexes start at 0, so the
    // first group of the pattern is 0. A group that took no part in the match gives null.
    doc.append(kvp("$arrayElemAt", [&](sub_array operands) {
        operands.append(std::string("$$") + found + ".captures");
        operands.append(i);
    }));
}

// {"$regexFind": {"input": input, "regex": regex}}
void regex_find(sub_document doc, const char* input, const char* regex) {
    // The result is a document with a captures array, or null when nothing matches or the input is
    // null. Callers bind it to a variable and test it for null before reading captures.
    doc.append(kvp("$regexFind", [&](sub_document args) {
        args.append(kvp("input", input));
        args.append(kvp("regex", regex));
    }));
}

// $concat gives null as soon as one part is null, so an optional part needs a text to stand in for
// it.
void if_null(sub_document doc, const std::function<void(sub_document)>& value, const char* otherwise) {
    doc.append(kvp("$ifNull", [&](sub_array operands) {
        operands.append(value);
        operands.append(otherwise);
    }));
}

}  // namespace

// Makes the text here, without the pipeline, for a constant double. An empty result means that the
// expression is no such constant or that its decimals cannot be trusted at this size.
optional<std::string> number_constant_text(const query::expr& e) {
    const auto value = e.bson();
    if (!e.is_constant() || !value || value->type() != bsoncxx::type::k_double) return {};
    const auto form = query::form_of(e);
    const double number = value->get_double().value;
    // 10.0 with one decimal gives 100, far below 2^53, and can be written with its decimal. An
    // exact number and a double of fixed decimals have separate writers.
    if (form.decimals && std::fabs(number) * std::pow(10.0, *form.decimals) < exact_whole)
        return form.exact ? utils::exact_text(number, *form.decimals) : utils::fixed_text(number, *form.decimals);
    // With two decimals, 1e16 gives 1e18, which is past 2^53. The constant is left to the
    // pipeline, where write_fixed_text has a branch for such sizes.
    if (form.decimals) return {};
    return utils::double_text(number);
}

// Returns true once doc holds the text. On false nothing has been written and the caller must
// write the value by another way.
bool stage::write_number_text(sub_document doc, query::expr::const_iterator it) {
    const query::expr& e = **it;
    // Texts, values of other types and whole numbers have no decimals to restore.
    if (e.text_valued() || e.get_result_type() != bsoncxx::type::k_double || query::is_integral(e)) return false;
    if (const auto text = number_constant_text(e)) {
        // doc needs an operator as its key, and $literal also keeps the text from being read as an
        // expression.
        doc.append(kvp("$literal", *text));
        return true;
    }
    const auto form = query::form_of(e);
    // With no decimals there is no point or trailing zero to add, so the number is left to the
    // caller.
    if (form.decimals && *form.decimals == 0) return false;
    // A quotient has more digits than MySQL's text of it, which rounds them half away from zero.
    const bool rounded = form.exact && form.decimals && query::carries_quotient(e);
    if (rounded && query::multiplies_quotient(e))
        throw not_supported("The text of a product of a quotient or an average");
    // The two writers below refer to the value many times as $$number. Binding it evaluates the
    // operand once, and it means that they may be called only inside a $let with a variable of
    // this name.
    doc.append(kvp("$let", [&](sub_document let) {
        let.append(kvp("vars", [&](sub_document vars) {
            if (!rounded) return append_number_kvp(vars, "number", it);
            vars.append(kvp("number", [&](sub_document number) {
                // 2 / 3 with four decimals is cut to 0.6667 before the text is made;
                // write_fixed_text expects a value that has no more decimals than it writes.
                build_exact_round(number, it, static_cast<long>(*form.decimals), false);
            }));
        }));
        let.append(kvp("in", [&](sub_document in) {
            if (form.decimals)
                write_fixed_text(in, *form.decimals);
            else
                write_double_text(in);
        }));
    }));
    return true;
}

// Traced for -0.5 with two decimals: the digits are 50, one zero of padding makes 050, the point
// falls after 3 - 2 = 1 character, and sign, whole part and fraction join to -0.50. Must be called
// where $$number is bound.
void stage::write_fixed_text(sub_document doc, unsigned decimals) {
    // The digits of round(|x| * 10^d), padded to d + 1 and split by the point; the value holds
    // at most d decimals, so the product is within a rounding error of a whole number.
    const double factor = std::pow(10.0, decimals);
    // $round has to come before $toLong, which cuts off the fraction: 0.29 * 100 is
    // 28.999999999999996 in a double and would end as 28. $toLong in turn is needed because the
    // text of an integer has neither a point nor an exponent.
    const auto digits = [&](sub_document d) {
        d.append(kvp("$toString", [&](sub_document whole) {
            whole.append(kvp("$toLong", [&](sub_document rounded) {
                rounded.append(kvp("$round", [&](sub_array operands) {
                    operands.append([&](sub_document product) {
                        product.append(kvp("$multiply", [&](sub_array factors) {
                            factors.append([&](sub_document abs) { abs.append(kvp("$abs", "$$number")); });
                            factors.append(factor);
                        }));
                    });
                    operands.append(0);
                }));
            }));
        }));
    };
    // The number of zeros is what the digits lack, and never below 0, since $substrCP rejects a
    // negative length. For 12345 with two decimals 3 - 5 = -2 becomes 0, and the padding is empty.
    const auto padding = [&](sub_document d) {
        d.append(kvp("$substrCP", [&](sub_array operands) {
            operands.append(zeros);
            operands.append(0);
            operands.append([&](sub_document count) {
                count.append(kvp("$max", [&](sub_array values) {
                    values.append(0);
                    values.append([&](sub_document missing) {
                        missing.append(kvp("$subtract", [&](sub_array terms) {
                            // One more than the decimals, so that a digit stands before the point:
                            // 5 with two decimals becomes 005 and then 0.05.
                            terms.append(static_cast<std::int32_t>(decimals + 1));
                            terms.append([&](sub_document length) { length.append(kvp("$strLenCP", "$$digits")); });
                        }));
                    });
                }));
            });
        }));
    };
    // Counted from the end of the padded digits. The result is both the length of the whole part
    // and the position where the fraction starts.
    const auto point = [&](sub_document d) {
        d.append(kvp("$subtract", [&](sub_array terms) {
            terms.append([&](sub_document length) { length.append(kvp("$strLenCP", "$$padded")); });
            terms.append(static_cast<std::int32_t>(decimals));
        }));
    };
    // A value that rounds to zero has no sign: -0.001 to two decimals is 0.00.
    const auto sign = [&](sub_document d) {
        // The digits were made from the absolute value, so the sign has to come from $$number. It
        // is compared with the unpadded digits, which are a single 0 for a value that rounds away.
        d.append(kvp("$cond", [&](sub_array branches) {
            branches.append([&](sub_document both) {
                both.append(kvp("$and", [&](sub_array terms) {
                    terms.append([&](sub_document lt) {
                        lt.append(kvp("$lt", [&](sub_array operands) {
                            operands.append("$$number");
                            operands.append(0);
                        }));
                    });
                    terms.append([&](sub_document ne) {
                        ne.append(kvp("$ne", [&](sub_array operands) {
                            operands.append("$$digits");
                            operands.append("0");
                        }));
                    });
                }));
            });
            branches.append("-");
            branches.append("");
        }));
    };
    // The order of the two $let follows from what they read: padded is built from $$digits, sign
    // reads $$digits, and point reads $$padded, so the text is joined in the innermost one.
    const auto text = [&](sub_document d) {
        d.append(kvp("$let", [&](sub_document let) {
            let.append(kvp("vars", [&](sub_document vars) { vars.append(kvp("digits", digits)); }));
            let.append(kvp("in", [&](sub_document in) {
                in.append(kvp("$let", [&](sub_document inner) {
                    inner.append(kvp("vars", [&](sub_document vars) {
                        vars.append(kvp("padded", [&](sub_document padded) {
                            padded.append(kvp("$concat", [&](sub_array parts) {
                                parts.append(padding);
                                parts.append("$$digits");
                            }));
                        }));
                    }));
                    inner.append(kvp("in", [&](sub_document joined) {
                        joined.append(kvp("$concat", [&](sub_array parts) {
                            parts.append(sign);
                            parts.append([&](sub_document whole) {
                                whole.append(kvp("$substrCP", [&](sub_array operands) {
                                    operands.append("$$padded");
                                    operands.append(0);
                                    operands.append(point);
                                }));
                            });
                            // Without decimals the parts end here, and no point is left at the end
                            // of the text.
                            if (decimals == 0) return;
                            parts.append(".");
                            parts.append([&](sub_document fraction) {
                                fraction.append(kvp("$substrCP", [&](sub_array operands) {
                                    operands.append("$$padded");
                                    operands.append(point);
                                    operands.append(static_cast<std::int32_t>(decimals));
                                }));
                            });
                        }));
                    }));
                }));
            }));
        }));
    };
    // NULL stays NULL; a value too large to hold its decimals exactly keeps the backend's text.
    doc.append(kvp("$switch", [&](sub_document sw) {
        sw.append(kvp("branches", [&](sub_array branches) {
            branches.append([&](sub_document branch) {
                branch.append(kvp("case", [&](sub_document test) {
                    // Null and a missing value sort before numbers, so $lte catches both, where
                    // $eq with null would let a missing value through. This branch has to stand
                    // first, before arithmetic on the value is tried.
                    test.append(kvp("$lte", [&](sub_array operands) {
                        operands.append("$$number");
                        operands.append(bsoncxx::types::b_null{});
                    }));
                }));
                branch.append(kvp("then", bsoncxx::types::b_null{}));
            });
            branches.append([&](sub_document branch) {
                branch.append(kvp("case", [&](sub_document test) {
                    test.append(kvp("$gte", [&](sub_array operands) {
                        operands.append([&](sub_document abs) { abs.append(kvp("$abs", "$$number")); });
                        // The bound is divided by the factor instead of multiplying the value by
                        // it: with two decimals it is 2^53 / 100, about 9.007e13.
                        operands.append(exact_whole / factor);
                    }));
                }));
                branch.append(kvp("then", [&](sub_document same) { same.append(kvp("$toString", "$$number")); }));
            });
        }));
        sw.append(kvp("default", text));
    }));
}

// Zero is answered at once. Any other number goes through $toString; a text with an exponent is
// taken apart and put together in MySQL's form, and one without is changed only if it is a whole
// number of 16 digits. Must be called where $$number is bound.
void stage::write_double_text(sub_document doc) {
    // The backend writes the shortest digits as MySQL does, in full for exponents from -4 to
    // 15 and as "d.ddde+XX" beyond. MySQL writes them in full from exponent -15 to 14: a
    // whole number of 16 digits becomes "d.ddde15", an exponent from -15 to -5 is written
    // in full, and the others lose the plus sign and the leading zeros of the exponent.
    const std::string sixteen = "^(-?)([0-9])(?=[0-9]{" + std::to_string(widest_fixed) + "}$)([0-9]*?)0*$";
    // The groups are the sign, the first digit, the other digits, the minus of the exponent and
    // its digits without leading zeros: -1.23e-05 gives -, 1, 23, - and 5. A plus sign is matched
    // outside the groups and so is dropped.
    const char* scientific = "^(-?)([0-9])(?:[.]([0-9]+))?e[+]?(-?)0*([0-9]+)$";
    // Shared by both patterns, which show a missing fraction differently: the optional group of
    // 1e+20 gives null, and that of a whole number of one digit and zeros gives an empty text.
    // Both must leave out the point.
    const auto rest = [&](sub_document d, const char* found, int i) {
        // "." and the digits after the first, or nothing.
        d.append(kvp("$cond", [&](sub_array branches) {
            branches.append([&](sub_document test) {
                test.append(kvp("$in", [&](sub_array operands) {
                    operands.append([&](sub_document c) { capture(c, found, i); });
                    operands.append([&](sub_array none) {
                        none.append(bsoncxx::types::b_null{});
                        none.append("");
                    });
                }));
            });
            branches.append("");
            branches.append([&](sub_document joined) {
                joined.append(kvp("$concat", [&](sub_array parts) {
                    parts.append(".");
                    parts.append([&](sub_document c) { capture(c, found, i); });
                }));
            });
        }));
    };
    // For 1234500000000000 the pattern gives 1 and 2345, and the result is 1.2345e15. Its
    // lookahead demands exactly 15 digits after the first, and the lazy group leaves the trailing
    // zeros outside.
    const auto whole_number = [&](sub_document d) {
        d.append(kvp("$let", [&](sub_document let) {
            let.append(kvp("vars", [&](sub_document vars) {
                vars.append(kvp("whole", [&](sub_document find) { regex_find(find, "$$text", sixteen.c_str()); }));
            }));
            let.append(kvp("in", [&](sub_document in) {
                in.append(kvp("$cond", [&](sub_array branches) {
                    branches.append([&](sub_document test) {
                        test.append(kvp("$eq", [&](sub_array operands) {
                            // No match means a shorter number or one with a fraction, which both
                            // systems write alike, so the text passes unchanged. A NULL takes this
                            // way as well and stays NULL.
                            operands.append("$$whole");
                            operands.append(bsoncxx::types::b_null{});
                        }));
                    });
                    branches.append("$$text");
                    branches.append([&](sub_document joined) {
                        joined.append(kvp("$concat", [&](sub_array parts) {
                            parts.append([&](sub_document c) { capture(c, "whole", 0); });
                            parts.append([&](sub_document c) { capture(c, "whole", 1); });
                            parts.append([&](sub_document r) { rest(r, "whole", 2); });
                            // The exponent is fixed, because a number of 16 digits has 15 after
                            // the first.
                            parts.append("e" + std::to_string(widest_fixed));
                        }));
                    });
                }));
            }));
        }));
    };
    // Joins the minus and the digits and reads them as an integer, so that -05 becomes -5. For a
    // positive exponent the sign group matches an empty text, not null, and the $concat still
    // works.
    const auto exponent = [&](sub_document d) {
        d.append(kvp("$toInt", [&](sub_document joined) {
            joined.append(kvp("$concat", [&](sub_array parts) {
                parts.append([&](sub_document c) { capture(c, "found", 3); });
                parts.append([&](sub_document c) { capture(c, "found", 4); });
            }));
        }));
    };
    // The point moves left by adding zeros: for exponent -5 there are -1 + 5 = 4 of them between
    // the point and the first digit. The longest run is 14, for exponent -15, well within the 40
    // at hand.
    const auto in_full = [&](sub_document d) {
        // Only small exponents come here: -0.0000123 for -1.23e-05.
        d.append(kvp("$concat", [&](sub_array parts) {
            parts.append([&](sub_document c) { capture(c, "found", 0); });
            parts.append("0.");
            parts.append([&](sub_document pad) {
                pad.append(kvp("$substrCP", [&](sub_array operands) {
                    operands.append(zeros);
                    operands.append(0);
                    operands.append([&](sub_document count) {
                        count.append(kvp("$subtract", [&](sub_array terms) {
                            terms.append(-1);
                            terms.append("$$exponent");
                        }));
                    });
                }));
            });
            parts.append([&](sub_document c) { capture(c, "found", 1); });
            // A text such as 1e-05 has no fraction, and its null would make the whole $concat
            // null.
            parts.append([&](sub_document c) {
                if_null(
                    c, [&](sub_document v) { capture(v, "found", 2); }, "");
            });
        }));
    };
    // The exponent is written from the integer and not from the matched text, so 4.294967301e+19
    // becomes 4.294967301e19, and a negative one keeps its minus.
    const auto exponent_form = [&](sub_document d) {
        d.append(kvp("$concat", [&](sub_array parts) {
            parts.append([&](sub_document c) { capture(c, "found", 0); });
            parts.append([&](sub_document c) { capture(c, "found", 1); });
            parts.append([&](sub_document r) { rest(r, "found", 2); });
            parts.append("e");
            parts.append([&](sub_document s) { s.append(kvp("$toString", "$$exponent")); });
        }));
    };
    const auto rewritten = [&](sub_document d) {
        d.append(kvp("$let", [&](sub_document let) {
            // The exponent is bound once because the range test and both forms read it.
            let.append(kvp("vars", [&](sub_document vars) { vars.append(kvp("exponent", exponent)); }));
            let.append(kvp("in", [&](sub_document in) {
                in.append(kvp("$cond", [&](sub_array branches) {
                    // Only an exponent below -4 or above 15 is written so.
                    branches.append([&](sub_document test) {
                        test.append(kvp("$and", [&](sub_array terms) {
                            terms.append([&](sub_document gte) {
                                gte.append(kvp("$gte", [&](sub_array operands) {
                                    operands.append("$$exponent");
                                    // The lower bound is inclusive: 1e-15 is still written in
                                    // full, as 0.000000000000001, and 1e-16 keeps its exponent.
                                    operands.append(-widest_fixed);
                                }));
                            });
                            terms.append([&](sub_document lt) {
                                lt.append(kvp("$lt", [&](sub_array operands) {
                                    operands.append("$$exponent");
                                    operands.append(0);
                                }));
                            });
                        }));
                    });
                    branches.append(in_full);
                    branches.append(exponent_form);
                }));
            }));
        }));
    };
    // The presence of an exponent in the backend's text decides the way, so no magnitude has to be
    // compared here. whole_number and rewritten both read variables bound around them, $$text and
    // $$found.
    const auto from_text = [&](sub_document d) {
        d.append(kvp("$let", [&](sub_document let) {
            let.append(kvp("vars", [&](sub_document vars) {
                vars.append(kvp("found", [&](sub_document find) { regex_find(find, "$$text", scientific); }));
            }));
            let.append(kvp("in", [&](sub_document in) {
                in.append(kvp("$cond", [&](sub_array branches) {
                    branches.append([&](sub_document test) {
                        test.append(kvp("$eq", [&](sub_array operands) {
                            operands.append("$$found");
                            operands.append(bsoncxx::types::b_null{});
                        }));
                    });
                    branches.append(whole_number);
                    // Exponents from 16 up and from -16 down stay in exponent form.
                    branches.append(rewritten);
                }));
            }));
        }));
    };
    // NULL stays NULL (the regular expressions find nothing in it); zero has no sign.
    doc.append(kvp("$cond", [&](sub_array branches) {
        // Negative zero equals 0 and is caught here as well; its text would otherwise carry a
        // sign. A NULL is not equal to 0 and goes on to the other branch.
        branches.append([&](sub_document test) {
            test.append(kvp("$eq", [&](sub_array operands) {
                operands.append("$$number");
                operands.append(0);
            }));
        });
        branches.append("0");
        branches.append([&](sub_document d) {
            d.append(kvp("$let", [&](sub_document let) {
                let.append(kvp("vars", [&](sub_document vars) {
                    // $toString of NULL is NULL, and the patterns then find nothing, so the value
                    // comes out of whole_number unchanged.
                    vars.append(kvp("text", [&](sub_document s) { s.append(kvp("$toString", "$$number")); }));
                }));
                let.append(kvp("in", from_text));
            }));
        });
    }));
}

}  // namespace tarnelsql::stage
