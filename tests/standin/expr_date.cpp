// Dates, in UTC milliseconds. The parts: $year $month $dayOfMonth $hour $minute $second
// $millisecond $dayOfYear $dayOfWeek (1 = Sunday) $week (weeks from Sunday, 0 to 53) and the
// server's $quarter; each takes a date or {date, timezone}, gives null for null or missing
// and fails for any other type. $dateToString with the specifiers of date_util.h.
// The server's own: $toDate (the day, at midnight), $toDateTime, $toTime (the time of day,
// on 1970-01-01), each from a date, a date text or milliseconds; $addMonth [date, months]
// (the day kept, or the month's last); $timestampDiff [unit, from, to] (whole units of
// to - from, toward zero; months by the calendar); $timeDiff [a, b] (a - b as a time);
// $toDays (days since year 0, 1970-01-01 being 719528); $now, $currentDateString and
// $currentTimeString with a zone offset ("+0100", or 0 for UTC); $stringToDate {format, date}
// with the SQL engine's format specifiers (null when the text does not read).
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>

#include "date_util.h"
#include "expression_operators.h"

namespace standin {
namespace {

// Evaluates the date operators and exposes them as one table of rows. They come in two shapes: the
// date parts, $dateToString and $stringToDate receive the raw BSON operand and evaluate its fields
// themselves, while the others receive arguments already evaluated. Inside, a date is a count of
// milliseconds in an optional, where empty means that the operator answers null; a wrong type
// throws instead. The parts and $dateToString accept only real dates through date_argument,
// whereas the casts and the date arithmetic go through cast_to_date, which reads texts and numbers
// too.
command_error not_a_date(std::string_view op, const value& v) {
    return argument_error(op, std::string(op) + ": can't convert from BSON type " + type_name(v) + " to Date", 16006);
}

// A date argument; empty for null or missing.
std::optional<int64_t> date_argument(std::string_view op, const value& v) {
    // Null has to be tested before the type, because it is an answer here and not an error. A text
    // or a number is refused at this point, unlike in date_or_text.
    if (v.nullish()) return std::nullopt;
    if (v.type() == BSON_TYPE_DATE_TIME) return v.date();
    throw not_a_date(op, v);
}

// A zone argument's offset: a string zone, or null/missing for UTC.
std::optional<int64_t> zone_argument(std::string_view op, const value& zone) {
    // A zone that was not given means UTC, but one that evaluates to null leaves the offset empty,
    // and the callers then answer null.
    if (zone.missing()) return 0;
    if (zone.nullish()) return std::nullopt;
    std::optional<int64_t> offset;
    // The offset stays empty both for a zone that is no string and for a text that
    // parse_zone_offset can't read, so the single throw below covers both.
    if (zone.is_string()) offset = parse_zone_offset(zone.text());
    if (!offset)
        throw argument_error(op, std::string(op) + ": unrecognized time zone identifier: " + zone.to_json(), 40485);
    return offset;
}

// The operand of a date part: a date expression, [date], or {date, timezone}; the local
// time in milliseconds, empty for null.
std::optional<int64_t> local_date(std::string_view op, const bson_iter_t* operand, const bson_t* root,
                                  const evaluation_context& context) {
    bson_iter_t inner;
    // The {date, timezone} form is recognized by its first key being "date". An expression object
    // such as {"$toDate": "$x"} has another first key and falls through to evaluate_arguments.
    if (BSON_ITER_HOLDS_DOCUMENT(operand) && bson_iter_recurse(operand, &inner) && bson_iter_next(&inner) &&
        std::strcmp(bson_iter_key(&inner), "date") == 0) {
        value date = evaluate(&inner, root, context), zone;
        while (bson_iter_next(&inner)) {
            // Once the first key was "date", only "timezone" may follow. Any other key fails, so a
            // misspelled option is not silently read as UTC.
            if (std::strcmp(bson_iter_key(&inner), "timezone") != 0)
                throw argument_error(op, std::string(op) + ": unrecognized option: " + bson_iter_key(&inner), 40535);
            zone = evaluate(&inner, root, context);
        }
        // Both arguments are checked before either is tested for null, so an unreadable zone fails
        // even when the date is null.
        std::optional<int64_t> ms = date_argument(op, date), offset = zone_argument(op, zone);
        if (!ms || !offset) return std::nullopt;
        // Adding the offset gives a shifted count whose UTC calendar fields are the local ones. At
        // 23:30 UTC with "+0100" the sum reads as 00:30 of the next day, so $hour is 0 and
        // $dayOfMonth moves on.
        return *ms + *offset;
    }
    std::vector<value> arguments = evaluate_arguments(operand, root, context);
    if (arguments.size() != 1)
        throw argument_error(op, "Expression " + std::string(op) + " takes exactly 1 arguments. " +
                                     std::to_string(arguments.size()) + " were passed in.");
    return date_argument(op, arguments[0]);
}

// These wrappers give each calendar field the same int(int64_t) signature, so that it can be a
// template argument of date_part and an entry of part_names. The year needs a cast because
// civil_time holds it in a wider type.
int year_of(int64_t ms) { return static_cast<int>(to_civil(ms).year); }
int month_of(int64_t ms) { return to_civil(ms).month; }
int day_of(int64_t ms) { return to_civil(ms).day; }
int hour_of(int64_t ms) { return to_civil(ms).hour; }
int minute_of(int64_t ms) { return to_civil(ms).minute; }
int second_of(int64_t ms) { return to_civil(ms).second; }
int millisecond_of(int64_t ms) { return to_civil(ms).millisecond; }
// Integer division groups the months by three: March gives (3 - 1) / 3 + 1 = 1, April gives 3 / 3
// + 1 = 2 and December 11 / 3 + 1 = 4.
int quarter_of(int64_t ms) { return (to_civil(ms).month - 1) / 3 + 1; }

// Ties a part function to its operator name, so that date_part can find the name to put in its
// error messages.
struct part_name {
    int (*part)(int64_t);
    const char* op;
};

// A part used with date_part needs an entry here as well as a row in date_operators; without one
// its errors would carry an empty operator name.
const part_name part_names[] = {
    {year_of, "$year"},          {month_of, "$month"},    {day_of, "$dayOfMonth"},          {hour_of, "$hour"},
    {minute_of, "$minute"},      {second_of, "$second"},  {millisecond_of, "$millisecond"}, {day_of_year, "$dayOfYear"},
    {day_of_week, "$dayOfWeek"}, {week_of_year, "$week"}, {quarter_of, "$quarter"},
};

// One instance per calendar field. The template argument is both the function that computes the
// result and the key by which the operator's name is looked up.
template <int (*part)(int64_t)>
value date_part(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    const char* op = "";
    for (const part_name& name : part_names)
        if (name.part == part) op = name.op;
    std::optional<int64_t> local = local_date(op, operand, root, context);
    // The offset is already in the local time, so the part function needs to know nothing of
    // zones.
    return local ? value::of_int32(part(*local)) : value::null();
}

value date_to_string(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    const char* op = "$dateToString";
    if (!BSON_ITER_HOLDS_DOCUMENT(operand))
        throw argument_error(op, "$dateToString only supports an object as its argument", 18629);
    // These start as missing, which the checks below tell apart from a field that was given and
    // evaluated to null.
    value date, format, zone, on_null;
    bson_iter_t inner;
    bson_iter_recurse(operand, &inner);
    while (bson_iter_next(&inner)) {
        std::string_view key = bson_iter_key(&inner);
        // The field is evaluated before its key is checked, so an error inside an unknown field's
        // expression surfaces ahead of the "Unrecognized argument" one.
        value v = evaluate(&inner, root, context);
        if (key == "date")
            date = v;
        else if (key == "format")
            format = v;
        else if (key == "timezone")
            zone = v;
        else if (key == "onNull")
            on_null = v;
        else
            throw argument_error(op, "Unrecognized argument to $dateToString: " + std::string(key), 18534);
    }
    // The order of the checks decides the answer when several fields are odd: a format of the
    // wrong type throws first, then a null format or zone gives null, and only then is the date
    // looked at.
    if (!format.missing() && !format.nullish() && !format.is_string())
        throw type_error(op, "requires that 'format' be a string", format, 18533);
    if (format.nullish() && !format.missing()) return value::null();
    std::optional<int64_t> offset = zone_argument(op, zone);
    if (!offset) return value::null();
    std::optional<int64_t> ms = date_argument(op, date);
    // onNull stands in only for a null or missing date. A null format or zone has already returned
    // plain null above, whatever onNull holds.
    if (!ms) return on_null.missing() ? value::null() : on_null;
    std::string_view pattern = format.missing() ? std::string_view("%Y-%m-%dT%H:%M:%S.%LZ") : format.text();
    return value::of_string(format_date(*ms, pattern, *offset));
}

// Which portion of the instant cast_to_date keeps: midnight of its day, all of it, or the time
// within the day.
enum class date_cast { day, date_time, time_of_day };

// The server's date casts: a date, a date text (a time alone for $toTime) or milliseconds.
value cast_to_date(std::string_view op, const value& v, date_cast kind) {
    if (v.nullish()) return value::null();
    int64_t ms;
    if (v.type() == BSON_TYPE_DATE_TIME) {
        ms = v.date();
    } else if (v.is_string()) {
        // The server reads a text as the SQL engine's CAST does: NULL when it is no date.
        std::optional<int64_t> parsed = parse_date_text(v.text(), kind == date_cast::time_of_day);
        // The second reader gets its turn only when the first finds no date, so a text that both
        // could read takes its value from parse_date_text.
        if (!parsed) parsed = parse_sql_datetime(v.text());
        if (!parsed) return value::null();
        ms = *parsed;
    } else if (v.type() == BSON_TYPE_INT64 || v.type() == BSON_TYPE_INT32) {
        ms = v.as_int64();
    } else if (v.type() == BSON_TYPE_DOUBLE && std::isfinite(v.as_double())) {
        // The fraction is dropped toward zero, so 1999.9 becomes 1999. NaN and the infinities have
        // no integer value and go to the error branch instead.
        ms = static_cast<int64_t>(v.as_double());
    } else {
        throw not_a_date(op, v);
    }
    // The division must round down and not toward zero, or instants before 1970 would land on the
    // wrong day. For ms = -1 the floor is day -1, so day is -86400000 and the time of day is -1 +
    // 86400000 = 86399999, the last millisecond of 1969-12-31.
    int64_t day = floor_div(ms, ms_per_day) * ms_per_day;
    switch (kind) {
        case date_cast::day: return value::of_date(day);
        // The remainder since midnight, taken as a date of its own, falls on 1970-01-01 and is
        // never negative.
        case date_cast::time_of_day: return value::of_date(ms - day);
        default: return value::of_date(ms);
    }
}

value to_day(std::vector<value>& arguments) { return cast_to_date("$toDate", arguments[0], date_cast::day); }
value to_date_time(std::vector<value>& arguments) {
    return cast_to_date("$toDateTime", arguments[0], date_cast::date_time);
}
value to_time(std::vector<value>& arguments) { return cast_to_date("$toTime", arguments[0], date_cast::time_of_day); }

// A date argument of the server's own operators: a date or a date text.
std::optional<int64_t> date_or_text(std::string_view op, const value& v) {
    // Uses the $toDateTime cast, so a number counts as milliseconds here too. A text that can't be
    // read comes back empty just as null does, and other types throw under the caller's operator
    // name.
    value cast = cast_to_date(op, v, date_cast::date_time);
    return cast.nullish() ? std::nullopt : std::optional<int64_t>(cast.date());
}

int64_t add_months(int64_t ms, int64_t months) {
    civil_time t = to_civil(ms);
    // Months are counted on one line from year 0, so that carrying into another year is plain
    // arithmetic. January 2024 plus one month is 2024 * 12 + 0 + 1 = 24289, which splits into year
    // 2024 and month 1 + 1 = 2.
    int64_t index = t.year * 12 + (t.month - 1) + months;
    // Rounding down keeps the month within 1 to 12 for a negative index as well: -1 becomes year
    // -1, month 12.
    t.year = floor_div(index, 12);
    t.month = static_cast<int>(index - t.year * 12) + 1;
    // Has to follow the new year and month, since the limit is that month's length. 2024-01-31
    // plus one month would be February 31 and becomes February 29; the time of day is left alone.
    t.day = std::min(t.day, days_in_month(t.year, t.month));
    return from_civil(t);
}

value add_month(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    std::optional<int64_t> ms = date_or_text("$addMonth", arguments[0]);
    // Checked even when the date text could not be read, so a months argument of the wrong type
    // throws and is not hidden by a null answer.
    if (!arguments[1].is_number()) throw type_error("$addMonth", "needs a number of months", arguments[1], 2);
    // Halves round away from zero: 1.5 months count as 2 and -1.5 as -2.
    double months = std::round(arguments[1].as_double());
    // As the SQL engine's DATE_ADD: a result outside the years 1 to 9999 is NULL.
    if (!ms || !(std::fabs(months) < 120000)) return value::null();
    const int64_t moved = add_months(*ms, static_cast<int64_t>(months));
    // The year is read back from the moved date, because a start near either end can leave the
    // range with only a few months added.
    const int64_t year = to_civil(moved).year;
    return year >= 1 && year <= 9999 ? value::of_date(moved) : value::null();
}

// Whole months from `a` to `b`, as the calendar counts them: a month is complete when the day
// and time of `b` reach those of `a`.
int64_t months_between(int64_t a, int64_t b) {
    civil_time x = to_civil(a), y = to_civil(b);
    // The difference of the month numbers alone, which can be one too many in size; the two
    // corrections below take that back.
    int64_t months = (y.year - x.year) * 12 + (y.month - x.month);
    // The time elapsed since the start of each date's own month. This one number compares day and
    // time of day together.
    int64_t rest_x = a - days_from_civil(x.year, x.month, 1) * ms_per_day;
    int64_t rest_y = b - days_from_civil(y.year, y.month, 1) * ms_per_day;
    // From January 31 to February 29 the month numbers differ by 1, but 28 days into the month is
    // less than 30, so no whole month has passed and the result is 0.
    if (months > 0 && rest_y < rest_x) --months;
    // The mirror case for going backward: from February 29 to January 31 gives -1, and since 30
    // days is more than 28 it is raised to 0. Swapping the dates therefore only changes the sign.
    if (months < 0 && rest_y > rest_x) ++months;
    return months;
}

value timestamp_diff(std::vector<value>& arguments) {
    const char* op = "$timestampDiff";
    // The unit is checked before the dates, so a null unit throws while a null date gives null.
    if (!arguments[0].is_string()) throw type_error(op, "needs a unit text first", arguments[0], 2);
    if (arguments[1].nullish() || arguments[2].nullish()) return value::null();
    const std::optional<int64_t> first = date_or_text(op, arguments[1]), second = date_or_text(op, arguments[2]);
    if (!first || !second) return value::null();
    int64_t from = *first, to = *second, span;
    // Runs ahead of the unit lookup, so dates too far apart for int64_t fail for the calendar
    // units as well, although those don't use span.
    if (__builtin_sub_overflow(to, from, &span)) throw argument_error(op, "$timestampDiff: date overflow", 2);
    std::string_view unit = arguments[0].text();
    // Units of constant length, which plain division can count. Months, quarters and years vary in
    // length and go through months_between.
    static const std::pair<std::string_view, int64_t> fixed[] = {
        {"SECOND", 1000}, {"MINUTE", 60000}, {"HOUR", 3600000}, {"DAY", ms_per_day}, {"WEEK", 7 * ms_per_day}};
    for (const auto& [name, length] : fixed)
        if (unit == name) return value::of_int64(span / length);
    int64_t months = months_between(from, to);
    if (unit == "MONTH") return value::of_int64(months);
    // Quarters and years are cut from whole months, again toward zero, so 7 months are 2 quarters
    // and -7 months are -2.
    if (unit == "QUARTER") return value::of_int64(months / 3);
    if (unit == "YEAR") return value::of_int64(months / 12);
    throw argument_error(op, "$timestampDiff: unknown unit " + std::string(unit), 2);
}

value time_diff(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    const std::optional<int64_t> first = date_or_text("$timeDiff", arguments[0]),
                                 second = date_or_text("$timeDiff", arguments[1]);
    if (!first || !second) return value::null();
    int64_t difference;
    // The difference can exceed int64_t when the dates have opposite signs, and signed overflow
    // would be undefined, so it is checked and reported.
    if (__builtin_sub_overflow(*first, *second, &difference))
        throw argument_error("$timeDiff", "$timeDiff: date overflow", 2);
    return value::of_date(difference);
}

value to_days(std::vector<value>& arguments) {
    std::optional<int64_t> ms = date_or_text("$toDays", arguments[0]);
    if (!ms) return value::null();
    // Rounding down puts an instant before 1970 on its own day: ms = -1 gives -1 + 719528 =
    // 719527, which is 1969-12-31.
    return value::of_int64(floor_div(*ms, ms_per_day) + 719528);
}

// The wall-clock time now at a zone offset argument ("+0100", or 0 for UTC).
int64_t now_at(std::string_view op, const value& zone) {
    int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Zero is the only number accepted. Any other number, like null, leaves the offset empty below
    // and throws.
    if (zone.is_number() && zone.as_double() == 0) return now;
    std::optional<int64_t> offset = zone.is_string() ? parse_zone_offset(zone.text()) : std::nullopt;
    if (!offset) throw type_error(op, "needs a zone offset text or 0", zone, 2);
    // The result is shifted, not a true instant: its UTC fields show the local clock. Whoever
    // formats it must not apply the offset a second time.
    return now + *offset;
}

value now(std::vector<value>& arguments) { return value::of_date(now_at("$now", arguments[0])); }
// Passes no offset to format_date, because now_at has already added it. The same holds for the
// time string below.
value current_date_string(std::vector<value>& arguments) {
    return value::of_string(format_date(now_at("$currentDateString", arguments[0]), "%Y-%m-%d"));
}
value current_time_string(std::vector<value>& arguments) {
    return value::of_string(format_date(now_at("$currentTimeString", arguments[0]), "%H:%M:%S"));
}

// STR_TO_DATE's reading of `text` by the SQL engine's `format`; empty when it does not read.
std::optional<int64_t> read_by_sql_format(std::string_view text, std::string_view format) {
    // Month and day start at 0, which the final check rejects, so a format that never sets them
    // yields nothing. Hour, minute and second may stay 0.
    civil_time t{0, 0, 0, 0, 0, 0, 0};
    bool pm = false, twelve_hour = false;
    size_t at = 0;
    // Reads from one to max_digits digits at the cursor and stops early at anything else. The
    // limit lets fields stand without separators: "20240131" under "%Y%m%d" splits into 2024, 01
    // and 31.
    auto number = [&](int max_digits, int64_t* out) {
        size_t start = at;
        int64_t n = 0;
        while (at < text.size() && at - start < static_cast<size_t>(max_digits) &&
               std::isdigit(static_cast<unsigned char>(text[at])))
            n = n * 10 + (text[at++] - '0');
        *out = n;
        return at > start;
    };
    // Matches an English month name without regard to case, whole or by its first three letters,
    // and moves the cursor only on a match. The subtraction can't wrap, since at never passes
    // text.size().
    auto name = [&](bool full, int* month) {
        static const char* const names[] = {"january", "february", "march",     "april",   "may",      "june",
                                            "july",    "august",   "september", "october", "november", "december"};
        for (int m = 0; m < 12; ++m) {
            size_t length = full ? std::strlen(names[m]) : 3;
            if (text.size() - at >= length && strncasecmp(text.data() + at, names[m], length) == 0) {
                at += length;
                *month = m + 1;
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        // Ordinary characters must match exactly. A lone '%' at the end of the format has no
        // specifier after it and is treated as one of them.
        if (format[i] != '%' || i + 1 == format.size()) {
            // A blank in the format matches any run of blanks in the text, also an empty one.
            if (std::isspace(static_cast<unsigned char>(format[i]))) {
                while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
                continue;
            }
            if (at >= text.size() || text[at] != format[i]) return std::nullopt;
            ++at;
            continue;
        }
        int64_t n = 0;
        switch (format[++i]) {
            case 'Y':
                if (!number(4, &n)) return std::nullopt;
                t.year = n;
                break;
            case 'y':
                if (!number(2, &n)) return std::nullopt;
                // Two digits pivot at 70: 69 reads as 2069 and 70 as 1970.
                t.year = n < 70 ? 2000 + n : 1900 + n;
                break;
            case 'm':
            case 'c':
                if (!number(2, &n)) return std::nullopt;
                t.month = static_cast<int>(n);
                break;
            case 'd':
            case 'e':
                if (!number(2, &n)) return std::nullopt;
                t.day = static_cast<int>(n);
                break;
            case 'H':
            case 'k':
                if (!number(2, &n)) return std::nullopt;
                t.hour = static_cast<int>(n);
                break;
            case 'h':
            case 'I':
            case 'l':
                if (!number(2, &n)) return std::nullopt;
                t.hour = static_cast<int>(n);
                twelve_hour = true;
                break;
            case 'i':
                if (!number(2, &n)) return std::nullopt;
                t.minute = static_cast<int>(n);
                break;
            case 's':
            case 'S':
                if (!number(2, &n)) return std::nullopt;
                t.second = static_cast<int>(n);
                break;
            case 'f': {
                size_t start = at;
                if (!number(6, &n)) return std::nullopt;
                // Pads the digits on the right to microseconds, because they are a decimal
                // fraction: "5" becomes 500000 and then 500 milliseconds, not 5. Digits beyond the
                // millisecond are cut, so "1239" gives 123.
                for (size_t digits = at - start; digits < 6; ++digits) n *= 10;
                t.millisecond = static_cast<int>(n / 1000);
                break;
            }
            case 'p':
                if (text.size() - at < 2) return std::nullopt;
                // Only remembers the half of the day. It is applied after the loop, so %p may
                // stand before or after the hour, and it changes nothing when the hour was read on
                // the 24-hour clock.
                if (strncasecmp(text.data() + at, "PM", 2) == 0)
                    pm = true;
                else if (strncasecmp(text.data() + at, "AM", 2) != 0)
                    return std::nullopt;
                at += 2;
                break;
            case 'M':
                if (!name(true, &t.month)) return std::nullopt;
                break;
            case 'b':
                if (!name(false, &t.month)) return std::nullopt;
                break;
            case 'T':
            case 'r': {
                int64_t h, mi, se;
                if (!number(2, &h) || at >= text.size() || text[at++] != ':' || !number(2, &mi) || at >= text.size() ||
                    text[at++] != ':' || !number(2, &se))
                    return std::nullopt;
                t.hour = static_cast<int>(h), t.minute = static_cast<int>(mi), t.second = static_cast<int>(se);
                if (format[i] == 'r') twelve_hour = true;
                break;
            }
            case '%':
                if (at >= text.size() || text[at++] != '%') return std::nullopt;
                break;
            default: return std::nullopt;
        }
    }
    if (twelve_hour) {
        if (t.hour < 1 || t.hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon is added: 12 AM is 0, 12 PM is 12 and
        // 1 PM is 13.
        t.hour = t.hour % 12 + (pm ? 12 : 0);
    }
    // The month is tested before days_in_month is called with it, so that function only sees 1 to
    // 12. Text left over after the format has ended is not looked at and does not make the reading
    // fail.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return from_civil(t);
}

value string_to_date(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    const char* op = "$stringToDate";
    if (!BSON_ITER_HOLDS_DOCUMENT(operand)) throw argument_error(op, "$stringToDate needs {format, date}", 2);
    value format, date;
    bson_iter_t inner;
    bson_iter_recurse(operand, &inner);
    while (bson_iter_next(&inner)) {
        std::string_view key = bson_iter_key(&inner);
        if (key == "format")
            format = evaluate(&inner, root, context);
        else if (key == "date")
            date = evaluate(&inner, root, context);
        else
            throw argument_error(op, "$stringToDate: unknown argument " + std::string(key), 2);
    }
    // Covers fields that were left out as well as null ones, and precedes the type check, so a
    // null date gives null even beside a format of the wrong type.
    if (format.nullish() || date.nullish()) return value::null();
    if (!format.is_string()) throw type_error(op, "needs a format text", format, 2);
    std::string text = coerce_to_text(op, date);
    std::optional<int64_t> ms = read_by_sql_format(text, format.text());
    return ms ? value::of_date(*ms) : value::null();
}

}  // namespace

// Each row gives a name, the least and greatest argument count, and one of two functions: the
// first takes evaluated arguments, the second the raw operand. Handlers such as add_month index
// their arguments without checking the size, so the counts must match what they read. The table is
// built once, on the first call.
const std::vector<operator_row>& date_operators() {
    static const std::vector<operator_row> rows = {
        {"$year", 0, 0, nullptr, date_part<year_of>},
        {"$month", 0, 0, nullptr, date_part<month_of>},
        {"$dayOfMonth", 0, 0, nullptr, date_part<day_of>},
        {"$hour", 0, 0, nullptr, date_part<hour_of>},
        {"$minute", 0, 0, nullptr, date_part<minute_of>},
        {"$second", 0, 0, nullptr, date_part<second_of>},
        {"$millisecond", 0, 0, nullptr, date_part<millisecond_of>},
        {"$dayOfYear", 0, 0, nullptr, date_part<day_of_year>},
        {"$dayOfWeek", 0, 0, nullptr, date_part<day_of_week>},
        {"$week", 0, 0, nullptr, date_part<week_of_year>},
        {"$quarter", 0, 0, nullptr, date_part<quarter_of>},
        {"$dateToString", 0, 0, nullptr, date_to_string},
        {"$toDate", 1, 1, to_day, nullptr},
        {"$toDateTime", 1, 1, to_date_time, nullptr},
        {"$toTime", 1, 1, to_time, nullptr},
        {"$addMonth", 2, 2, add_month, nullptr},
        {"$timestampDiff", 3, 3, timestamp_diff, nullptr},
        {"$timeDiff", 2, 2, time_diff, nullptr},
        {"$toDays", 1, 1, to_days, nullptr},
        {"$now", 1, 1, now, nullptr},
        {"$currentDateString", 1, 1, current_date_string, nullptr},
        {"$currentTimeString", 1, 1, current_time_string, nullptr},
        {"$stringToDate", 0, 0, nullptr, string_to_date},
    };
    return rows;
}

}  // namespace standin
