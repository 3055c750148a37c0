// Arithmetic: $add $subtract $multiply $mul $divide $mod $round $truncate $sqrt $abs $ceil
// $floor. Null or missing arguments give null. Integers widen: an int result that overflows
// becomes a long, a long that overflows a double; any double makes the result a double.
// Dates: $add of a date and numbers is a date, $subtract of two dates their distance in
// milliseconds (a long), of a date and a number a date. Division and $mod by zero fail, as
// does arithmetic on decimals (the stand-in does not compute them).
#include <cmath>
#include <limits>

#include "expression_operators.h"

namespace standin {
namespace {

// The declaration order matters: fold compares widths with > and other operators take std::max, so
// a wider type must come later.
enum class width { int32, int64, real };

// Classifies an operand and rejects what arithmetic cannot take, so some callers want only its
// exception and drop the result. Dates land in the default case, so add and subtract must take
// them out first.
width width_of(std::string_view op, const value& v) {
    switch (v.type()) {
        case BSON_TYPE_INT32: return width::int32;
        case BSON_TYPE_INT64: return width::int64;
        case BSON_TYPE_DOUBLE: return width::real;
        case BSON_TYPE_DECIMAL128:
            throw argument_error(op, std::string(op) + ": the stand-in does not compute with decimals", 2);
        default: throw type_error(op, "only supports numeric types", v, 16554);
    }
}

// Narrows by the final value, not by the steps before it: with w int32, 2147483647 + 1 - 1 stays
// an int, while 2147483647 + 1 returns the long 2147483648. A result of width int64 stays a long
// even when it is small.
value integral(int64_t number, width w) {
    if (w == width::int32 && number >= std::numeric_limits<int32_t>::min() &&
        number <= std::numeric_limits<int32_t>::max())
        return value::of_int32(static_cast<int32_t>(number));
    return value::of_int64(number);
}

// Folds numbers with an integer step (false on overflow) and a double step.
template <typename integer_step, typename real_step>
value fold(std::string_view op, const std::vector<value>& arguments, int64_t start, integer_step on_integers,
           real_step on_reals) {
    width w = width::int32;
    int64_t whole = start;
    double real = static_cast<double>(start);
    for (const value& argument : arguments) {
        width next = width_of(op, argument);
        if (next > w) w = next;
        if (w != width::real) {
            int64_t result;
            if (on_integers(whole, argument.as_int64(), &result)) {
                whole = result;
                // Kept in step with `whole`, so that a later double operand can carry on from the
                // integer total so far.
                real = static_cast<double>(result);
                continue;
            }
            w = width::real;  // a long that overflows continues as a double
            // The failed step left `whole` at the total before this argument, so the argument is
            // applied once, below, in floating point.
            real = static_cast<double>(whole);
        }
        real = on_reals(real, argument.as_double());
    }
    return w == width::real ? value::of_double(real) : integral(whole, w);
}

// A date has no wider type to move to, so overflow is an error here, unlike in fold.
int64_t date_plus(const char* op, int64_t date, int64_t milliseconds) {
    int64_t sum;
    if (__builtin_add_overflow(date, milliseconds, &sum))
        throw argument_error(op, std::string("date overflow in ") + op, 2);
    return sum;
}

value add(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    const value* date = nullptr;
    std::vector<value> numbers;
    // The date may stand at any position. The numbers around it are summed first and only the
    // total is rounded: a date plus 0.5 and 0.5 moves by 1 millisecond, not 2.
    for (const value& argument : arguments) {
        if (argument.type() == BSON_TYPE_DATE_TIME) {
            if (date) throw argument_error("$add", "only one date allowed in an $add expression", 16612);
            date = &argument;
        } else {
            numbers.push_back(argument);
        }
    }
    auto plus = [](int64_t a, int64_t b, int64_t* r) { return !__builtin_add_overflow(a, b, r); };
    value sum = fold("$add", numbers, 0, plus, [](double a, double b) { return a + b; });
    if (!date) return sum;
    int64_t milliseconds =
        sum.type() == BSON_TYPE_DOUBLE ? value::of_double(std::round(sum.as_double())).as_int64() : sum.as_int64();
    return value::of_date(date_plus("$add", date->date(), milliseconds));
}

value subtract(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    const value &a = arguments[0], &b = arguments[1];
    if (a.type() == BSON_TYPE_DATE_TIME) {
        int64_t difference;
        if (b.type() == BSON_TYPE_DATE_TIME) {
            if (__builtin_sub_overflow(a.date(), b.date(), &difference))
                throw argument_error("$subtract", "date overflow in $subtract", 2);
            return value::of_int64(difference);
        }
        width_of("$subtract", b);
        int64_t milliseconds =
            b.type() == BSON_TYPE_DOUBLE ? value::of_double(std::round(b.as_double())).as_int64() : b.as_int64();
        // INT64_MIN has no positive counterpart in 64 bits, so negating it below would overflow.
        if (milliseconds == INT64_MIN) throw argument_error("$subtract", "date overflow in $subtract", 2);
        return value::of_date(date_plus("$subtract", a.date(), -milliseconds));
    }
    if (b.type() == BSON_TYPE_DATE_TIME) throw type_error("$subtract", "cannot subtract a date from", a, 16556);
    width w = std::max(width_of("$subtract", a), width_of("$subtract", b));
    int64_t result;
    // Doubles and overflowing longs both fall through to the floating-point subtraction. Two ints
    // cannot overflow 64 bits, and integral widens their result where needed, as for -2147483648 -
    // 1.
    if (w != width::real && !__builtin_sub_overflow(a.as_int64(), b.as_int64(), &result)) return integral(result, w);
    return value::of_double(a.as_double() - b.as_double());
}

value multiply(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    auto times = [](int64_t a, int64_t b, int64_t* r) { return !__builtin_mul_overflow(a, b, r); };
    return fold("$multiply", arguments, 1, times, [](double a, double b) { return a * b; });
}

// The quotient is a double even for two ints: 6 / 3 gives 2.0. Both type checks come before the
// zero test, so a divisor that is not a number is reported as a type error.
value divide(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    width_of("$divide", arguments[0]);
    width_of("$divide", arguments[1]);
    if (arguments[1].as_double() == 0) throw argument_error("$divide", "can't $divide by zero", 16608);
    return value::of_double(arguments[0].as_double() / arguments[1].as_double());
}

value mod(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    width w = std::max(width_of("$mod", arguments[0]), width_of("$mod", arguments[1]));
    // Must precede the integer branch, where % by zero is undefined behaviour. Both branches give
    // the remainder the dividend's sign: -7 mod 3 is -1.
    if (arguments[1].as_double() == 0) throw argument_error("$mod", "can't $mod by zero", 16610);
    if (w == width::real) return value::of_double(std::fmod(arguments[0].as_double(), arguments[1].as_double()));
    int64_t divisor = arguments[1].as_int64();
    // LLONG_MIN % -1 overflows in C++; its remainder is 0.
    return integral(divisor == -1 ? 0 : arguments[0].as_int64() % divisor, w);
}

// $round (half to even, as the server rounds) and $truncate to `places` decimal places
// (-20 to 100); integers keep their type.
template <bool round>
value to_places(std::vector<value>& arguments) {
    const char* op = round ? "$round" : "$truncate";
    if (any_nullish(arguments)) return value::null();
    const value& number = arguments[0];
    width w = width_of(op, number);
    int64_t places = 0;
    if (arguments.size() > 1) {
        const value& place = arguments[1];
        width_of(op, place);
        // The comparison with trunc also refuses NaN, which is unequal even to itself.
        if (place.as_double() != std::trunc(place.as_double()) || place.as_double() < -20 || place.as_double() > 100)
            throw argument_error(op, std::string(op) + " place must be an integer between -20 and 100", 51155);
        places = place.as_int64();
    }
    if (w == width::real) {
        double x = number.as_double();
        if (std::isnan(x) || std::isinf(x)) return number;
        // With 2 places the scale is 100: 1234.5678 becomes 123456.78, rounds to 123457 and
        // divides back to 1234.57, or truncates to 1234.56. A negative count gives a scale below
        // 1, so the same steps clear digits left of the point.
        long double scale = std::pow(10.0L, static_cast<long double>(places));
        long double scaled = static_cast<long double>(x) * scale;
        if (std::fabs(scaled) >= 0x1p63L) return number;                            // no fraction left at that scale
        long double whole = round ? std::nearbyintl(scaled) : std::truncl(scaled);  // nearbyint: half to even
        return value::of_double(static_cast<double>(whole / scale));
    }
    if (places >= 0) return number;
    // The power of ten below is built in an int64_t, which holds 10^18 but not 10^19, so the loop
    // must not run for -19 or -20.
    if (places < -18) return integral(0, w);
    int64_t scale = 1;
    for (int64_t i = 0; i < -places; ++i) scale *= 10;
    int64_t x = number.as_int64();
    int64_t quotient = x / scale, remainder = x % scale;
    if (round) {
        int64_t twice = remainder * 2;  // |remainder| < scale <= 1e18: no overflow
        // Division truncated toward zero, so the remainder has the sign of x and at most one of
        // these two tests fires. To -1 places, 25 leaves quotient 2 and twice 10: a tie with an
        // even quotient, giving 20. 35 has quotient 3 and goes to 40; -35 goes to -40.
        if (twice > scale || (twice == scale && quotient % 2 != 0)) ++quotient;
        if (twice < -scale || (twice == -scale && quotient % 2 != 0)) --quotient;
    }
    int64_t result;
    // Rounding up near the limit can leave the range: 9223372036854775807 to -1 places needs
    // 9223372036854775810, which is returned as a double.
    if (__builtin_mul_overflow(quotient, scale, &result))
        return value::of_double(static_cast<double>(quotient) * scale);
    return integral(result, w);
}

// Integers are already whole and come back with their type unchanged; only doubles pass through
// `function`.
template <double (*function)(double)>
value real_function(std::vector<value>& arguments, const char* op) {
    if (any_nullish(arguments)) return value::null();
    width w = width_of(op, arguments[0]);
    if (w != width::real) return arguments[0];
    return value::of_double(function(arguments[0].as_double()));
}

value ceil_(std::vector<value>& arguments) { return real_function<std::ceil>(arguments, "$ceil"); }
value floor_(std::vector<value>& arguments) { return real_function<std::floor>(arguments, "$floor"); }

value abs_(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    width w = width_of("$abs", arguments[0]);
    if (w == width::real) return value::of_double(std::fabs(arguments[0].as_double()));
    int64_t x = arguments[0].as_int64();
    // Its negation does not fit in a long. The int minimum needs no such test, since x is 64 bits
    // wide and integral turns 2147483648 into a long.
    if (x == std::numeric_limits<int64_t>::min())
        throw argument_error("$abs", "can't take $abs of long long min", 28680);
    return integral(x < 0 ? -x : x, w);
}

value sqrt_(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    width_of("$sqrt", arguments[0]);
    double x = arguments[0].as_double();
    if (x < 0) throw argument_error("$sqrt", "$sqrt's argument must be greater than or equal to 0", 28714);
    return value::of_double(std::sqrt(x));
}

}  // namespace

// subtract, divide and mod read two arguments without checking the size, so they rely on the
// counts in their rows. The vector is built on the first call and lives to the end of the program,
// which keeps the returned reference valid.
const std::vector<operator_row>& arithmetic_operators() {
    static const std::vector<operator_row> rows = {
        {"$add", 0, -1, add, nullptr},
        {"$subtract", 2, 2, subtract, nullptr},
        {"$multiply", 0, -1, multiply, nullptr},
        {"$mul", 0, -1, multiply, nullptr},
        {"$divide", 2, 2, divide, nullptr},
        {"$mod", 2, 2, mod, nullptr},
        {"$round", 1, 2, to_places<true>, nullptr},
        {"$truncate", 1, 2, to_places<false>, nullptr},
        {"$sqrt", 1, 1, sqrt_, nullptr},
        {"$abs", 1, 1, abs_, nullptr},
        {"$ceil", 1, 1, ceil_, nullptr},
        {"$floor", 1, 1, floor_, nullptr},
    };
    return rows;
}

}  // namespace standin
