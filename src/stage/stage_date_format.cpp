// DATE_FORMAT: the server's "$dateToString" where its specifiers say what MySQL's say, and
// the rest (names, the 12-hour clock, unpadded numbers, MySQL's week modes) computed from
// the date's parts.
#include <string>
#include <vector>

#include "check.h"
#include "exception.h"
#include "stage/stage.h"
#include "utils/date_format.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;

// The date, bound once by "$let" where the format needs more than one run.
constexpr const char* date_var = "$$date";
// 24 * 60 * 60 * 1000. Subtracting a number from a date takes it as milliseconds, so
// append_sunday_week turns days into milliseconds before it steps back.
constexpr long long ms_per_day = 86400000;

// The order is a rule: "$dayOfWeek" gives 1 for Sunday and index_of takes 1 away, so Sunday has to
// stand at position 0. The abbreviations are read with the same index.
const std::vector<const char*> day_names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
const std::vector<const char*> day_abbreviations = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// January stands at position 0 because index_of turns a "$month" of 1 into 0; the abbreviations
// below follow the same order.
const std::vector<const char*> month_names = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
const std::vector<const char*> month_abbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "1st" to "31st", by day of the month.
std::vector<std::string> day_ordinals() {
    // The text for day n lands at position n - 1, which is why %D reads this list through index_of
    // and not through part_of.
    std::vector<std::string> out;
    for (int day = 1; day <= 31; ++day) {
        const char* suffix = "th";
        // The tens digit is tested first so that 11, 12 and 13 keep "th", while 1, 21 and 31 get
        // "st": 12 / 10 is 1 and gives "12th", 22 / 10 is 2 and gives "22nd".
        if (day / 10 != 1) {
            if (day % 10 == 1) suffix = "st";
            if (day % 10 == 2) suffix = "nd";
            if (day % 10 == 3) suffix = "rd";
        }
        out.push_back(std::to_string(day) + suffix);
    }
    return out;
}

// The 12-hour clock by hour of the day, two digits or without padding.
std::vector<std::string> twelve_hours(bool padded) {
    std::vector<std::string> out;
    for (int hour = 0; hour < 24; ++hour) {
        // Hours 0 and 12 both leave the remainder 0 and both read 12 on this clock; 13 gives 1 and
        // 23 gives 11. The list has an entry for each of the 24 hours, so "$hour" indexes it
        // directly, with nothing subtracted.
        const int twelve = hour % 12 == 0 ? 12 : hour % 12;
        out.push_back((padded && twelve < 10 ? "0" : "") + std::to_string(twelve));
    }
    return out;
}

// "00" to "53".
std::vector<std::string> two_digit_weeks() {
    std::vector<std::string> out;
    // The position equals the week number, so the list doubles as the zero padding: 9 finds "09".
    // It must reach 53, the largest result of append_monday_week: day 366 with first = 3 gives
    // (365 + 3 + 7) / 7 = 53.57, floored to 53.
    for (int week = 0; week <= 53; ++week) out.push_back((week < 10 ? "0" : "") + std::to_string(week));
    return out;
}

// {operator: date}
auto part_of(const char* op, const char* date = date_var) {
    // The pointers are captured by value because the builder runs the lambda after part_of has
    // returned. The text they point to must live until then, as string literals do.
    return [op, date](sub_document doc) { doc.append(kvp(op, date)); };
}

// {"$subtract": [{operator: date}, 1]}: a part counted from 1 as an index counted from 0.
auto index_of(const char* op) {
    // Sunday comes out of "$dayOfWeek" as 1 and leaves here as 0. The operator is captured by
    // value in both lambdas, since they run after this function has returned.
    return [op](sub_document doc) {
        doc.append(kvp("$subtract", [op](sub_array operands) {
            operands.append(part_of(op));
            operands.append(1);
        }));
    };
}

// {"$arrayElemAt": [names, index]}
template <typename Names, typename Index>
void append_element(sub_array arr, const Names& names, Index index) {
    // Capturing by reference is enough here: the builder calls the lambda before append returns,
    // so a list passed as a temporary, such as day_ordinals(), is still alive.
    arr.append([&](sub_document doc) {
        doc.append(kvp("$arrayElemAt", [&](sub_array operands) {
            operands.append([&](sub_array list) {
                for (const auto& name : names) list.append(name);
            });
            // The list must cover each value the index can take: "$arrayElemAt" yields no value
            // past the end and counts from the end for a negative index.
            operands.append(index);
        }));
    });
}

template <typename Number>
void append_text_of(sub_array arr, Number number) {
    // "$concat" in build_date_format accepts strings, not numbers, so the part is turned into
    // text. The text of a number has no leading zero: March is "3".
    arr.append([&](sub_document doc) { doc.append(kvp("$toString", number)); });
}

void append_server_text(sub_array arr, const std::string& format, const char* date = date_var) {
    arr.append([&](sub_document doc) {
        doc.append(kvp("$dateToString", [&](sub_document inner) {
            inner.append(kvp("date", date));
            // Wrapped in "$literal" so that a format beginning with a dollar sign is taken as text
            // and not as a field path.
            inner.append(kvp("format", [&](sub_document literal) { literal.append(kvp("$literal", format)); }));
        }));
    });
}

// MySQL's week mode 1 (%u): Monday first, week 1 the first with four days in the year.
// With `first` the weekday of 1 January (Monday 0), the week is
// floor((day of year - 1 + first + (first <= 3 ? 7 : 0)) / 7).
void append_monday_week(sub_array arr) {
    // Stepping back from the date to 1 January by remainder of 7. For 5 March 2021, a Friday,
    // "$dayOfWeek" is 6 and "$dayOfYear" is 64: 6 - 64 + 377 = 319, and 319 mod 7 = 4, Friday when
    // Monday is 0, the weekday of 1 January 2021.
    const auto first_weekday = [](sub_document doc) {
        // (weekday counted from Sunday 1) - (day of year) + 377 is never negative.
        doc.append(kvp("$mod", [](sub_array operands) {
            operands.append([](sub_document sum) {
                sum.append(kvp("$add", [](sub_array terms) {
                    terms.append(part_of("$dayOfWeek"));
                    terms.append([](sub_document minus) {
                        minus.append(kvp("$multiply", [](sub_array factors) {
                            factors.append(part_of("$dayOfYear"));
                            factors.append(-1);
                        }));
                    });
                    // 377 leaves 6 when divided by 7, which moves the count from Sunday 1 to
                    // Monday 0. It is also large enough for the lowest case, 1 - 366 + 377 = 12;
                    // "$mod" keeps the sign of its dividend, so a negative sum would give a
                    // negative weekday.
                    terms.append(377);
                }));
            });
            operands.append(7);
        }));
    };
    // For 5 March 2021, with first = 4, the sum is 64 - 1 + 4 + 0 = 67, and 67 / 7 floors to week
    // 9. For 1 January 2020, a Wednesday with first = 2, it is 1 - 1 + 2 + 7 = 9, which floors to
    // week 1.
    const auto week = [](sub_document doc) {
        // "$divide" gives a fraction and "$arrayElemAt" refuses an index that is not whole, so the
        // floor is needed for the lookup as well as for the week.
        doc.append(kvp("$floor", [](sub_document floor) {
            floor.append(kvp("$divide", [](sub_array operands) {
                operands.append([](sub_document sum) {
                    sum.append(kvp("$add", [](sub_array terms) {
                        terms.append(part_of("$dayOfYear"));
                        terms.append(-1);
                        terms.append("$$first");
                        terms.append([](sub_document cond) {
                            // When 1 January falls on Monday to Thursday, its week has at least
                            // four days in the year and is week 1, hence the extra 7. From Friday
                            // on, those first days belong to week 0.
                            cond.append(kvp("$cond", [](sub_array branches) {
                                branches.append([](sub_document le) {
                                    le.append(kvp("$lte", [](sub_array bound) {
                                        bound.append("$$first");
                                        bound.append(3);
                                    }));
                                });
                                branches.append(7);
                                branches.append(0);
                            }));
                        });
                    }));
                });
                operands.append(7);
            }));
        }));
    };
    arr.append([&](sub_document doc) {
        doc.append(kvp("$let", [&](sub_document let) {
            // The weekday is bound once because the week expression reads it twice, in the sum and
            // in the condition. The expression for the week is valid only inside this "in", where
            // "$$first" exists.
            let.append(kvp("vars", [&](sub_document vars) { vars.append(kvp("first", first_weekday)); }));
            let.append(kvp("in", [&](sub_document in) {
                in.append(kvp("$arrayElemAt", [&](sub_array operands) {
                    operands.append([](sub_array list) {
                        for (const auto& name : two_digit_weeks()) list.append(name);
                    });
                    operands.append(week);
                }));
            }));
        }));
    });
}

// MySQL's week mode 2 (%V) and its year (%X): Sunday first, and the days before the year's
// first Sunday in the last week of the year before, which the server's "%U" and "%Y" give
// for the last day of that year.
void append_sunday_week(sub_array arr, const char* format) {
    arr.append([&](sub_document doc) {
        doc.append(kvp("$let", [&](sub_document let) {
            let.append(kvp("vars", [&](sub_document vars) {
                // Subtracting the day of the year in days lands on 31 December of the year before.
                // 2 January 2021 is a Saturday in "$week" 0 with day of year 2, so two days back
                // is 31 December 2020: "%U" gives 52 and "%Y" gives 2020.
                vars.append(kvp("week_date", [&](sub_document cond) {
                    cond.append(kvp("$cond", [&](sub_array branches) {
                        branches.append([](sub_document gt) {
                            gt.append(kvp("$gt", [](sub_array operands) {
                                // "$week" counts from the first Sunday and is 0 before it, the
                                // same count as "%U", so a date with a week above 0 can be
                                // formatted as it stands.
                                operands.append(part_of("$week"));
                                operands.append(0);
                            }));
                        });
                        branches.append(date_var);
                        branches.append([](sub_document back) {
                            back.append(kvp("$subtract", [](sub_array operands) {
                                operands.append(date_var);
                                operands.append([](sub_document days) {
                                    days.append(kvp("$multiply", [](sub_array factors) {
                                        factors.append(part_of("$dayOfYear"));
                                        factors.append(ms_per_day);
                                    }));
                                });
                            }));
                        });
                    }));
                }));
            }));
            let.append(kvp("in", [&](sub_document in) {
                in.append(kvp("$dateToString", [&](sub_document inner) {
                    // Both %V and %X format this shifted date, which keeps the week and its year
                    // in agreement around 1 January.
                    inner.append(kvp("date", "$$week_date"));
                    inner.append(kvp("format", [&](sub_document literal) { literal.append(kvp("$literal", format)); }));
                }));
            }));
        }));
    });
}

// One computed specifier of `date_var` (the letters date_format_runs gives).
void append_computed(sub_array arr, char letter) {
    // Each case appends exactly one element to the array, and that element must evaluate to a
    // string, since it becomes an operand of "$concat". Letters differ by case: %W is a name, %w a
    // number.
    switch (letter) {
        case 'a': return append_element(arr, day_abbreviations, index_of("$dayOfWeek"));
        case 'W': return append_element(arr, day_names, index_of("$dayOfWeek"));
        case 'b': return append_element(arr, month_abbreviations, index_of("$month"));
        case 'M': return append_element(arr, month_names, index_of("$month"));
        case 'D': return append_element(arr, day_ordinals(), index_of("$dayOfMonth"));
        // "$hour" already counts from 0, so it is used without index_of, unlike the days and
        // months above.
        case 'h': return append_element(arr, twelve_hours(true), part_of("$hour"));
        case 'l': return append_element(arr, twelve_hours(false), part_of("$hour"));
        case 'p':
            return append_element(arr, std::vector<const char*>{"AM", "PM"}, [](sub_document doc) {
                // 0 before noon, 1 after
                doc.append(kvp("$cond", [](sub_array branches) {
                    // A null hour sorts below 12 and would answer "AM", so this relies on
                    // build_date_format having tested the date for null first.
                    branches.append([](sub_document lt) {
                        lt.append(kvp("$lt", [](sub_array operands) {
                            operands.append(part_of("$hour"));
                            operands.append(12);
                        }));
                    });
                    branches.append(0);
                    branches.append(1);
                }));
            });
        case 'c': return append_text_of(arr, part_of("$month"));
        case 'e': return append_text_of(arr, part_of("$dayOfMonth"));
        case 'k': return append_text_of(arr, part_of("$hour"));
        // MySQL counts %w from Sunday 0, which is "$dayOfWeek" less 1.
        case 'w': return append_text_of(arr, index_of("$dayOfWeek"));
        case 'y':
            arr.append([](sub_document doc) {
                // Two characters from offset 2 of the four-digit year: "2021" gives "21".
                doc.append(kvp("$substr", [](sub_array operands) {
                    append_server_text(operands, "%Y");
                    operands.append(2);
                    operands.append(2);
                }));
            });
            return;
        case 'u': return append_monday_week(arr);
        case 'V': return append_sunday_week(arr, "%U");
        case 'X': return append_sunday_week(arr, "%Y");
        // A letter that date_format_runs marks as computed needs a case above; the two have to be
        // changed together.
        default: QL_CHECK(false, std::string("DATE_FORMAT specifier %") + letter + " has no computed form");
    }
}

}  // namespace

void stage::append_format_date(sub_document doc, const query::expr& date) {
    // The key "date" serves both callers: it is the argument of "$dateToString" in one and the
    // name of the "$let" variable in the other, which date_var refers to. Renaming it breaks both.
    const auto value = date.bson();
    // A constant that is already a date is written as its value. The pointer is tested before it
    // is read.
    if (date.is_constant() && value && value->type() == bsoncxx::type::k_date) {
        doc.append(kvp("date", *value));
    } else if (date.is_cast_date_type()) {
        append_kvp(doc, "date", date);
    } else {
        // Anything not yet a date goes through append_converted_date, which also reads numbers as
        // the digits of a date.
        doc.append(kvp("date", [&](sub_document d) { append_converted_date(d, "$toDateTime", date); }));
    }
}

void stage::build_date_format(sub_document ret, const query::expr& exp) {
    const auto date = exp.arg(0);
    const auto format = exp.arg(1);
    // The format is translated here, once; a format read from a column cannot be.
    if (!format->is_constant()) throw not_supported("DATE_FORMAT with a format that is not a constant");
    const auto runs = utils::date_format_runs(format->value(0));
    // A single run the server can format needs no variable and no null test, because
    // "$dateToString" gives null for a null date by itself.
    if (runs.size() == 1 && !runs.front().computed) {
        ret.append(kvp("$dateToString", [&](sub_document inner) {
            append_format_date(inner, *date);
            inner.append(
                kvp("format", [&](sub_document literal) { literal.append(kvp("$literal", runs.front().text)); }));
        }));
        return;
    }
    // A NULL date is NULL, whatever runs of the format need no date.
    ret.append(kvp("$let", [&](sub_document let) {
        let.append(kvp("vars", [&](sub_document vars) { append_format_date(vars, *date); }));
        let.append(kvp("in", [&](sub_document in) {
            in.append(kvp("$cond", [&](sub_array branches) {
                branches.append([](sub_document lte) {
                    // Null and a missing value sort at or below null while a date sorts above it,
                    // so this one comparison catches both.
                    lte.append(kvp("$lte", [](sub_array operands) {
                        operands.append(date_var);
                        operands.append(bsoncxx::types::b_null{});
                    }));
                });
                branches.append(bsoncxx::types::b_null{});
                branches.append([&](sub_document concat) {
                    // The pieces are joined in the order of the runs, which must stay the order of
                    // the format. A computed run carries its letter as the first character of its
                    // text; another run is passed whole as a server format.
                    concat.append(kvp("$concat", [&](sub_array pieces) {
                        for (const auto& run : runs) {
                            if (run.computed) {
                                append_computed(pieces, run.text.front());
                            } else {
                                append_server_text(pieces, run.text);
                            }
                        }
                    }));
                });
            }));
        }));
    }));
}

}  // namespace tarnelsql::stage
