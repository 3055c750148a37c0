// Texts: $concat (strings only; null if any argument is null or missing), $toUpper and
// $toLower (ASCII letters; null gives ""), $substr/$substrBytes (bytes: a start past the end
// or negative gives "", a negative length the rest), $substrCP, $strLenBytes, $strLenCP,
// $strcasecmp, $trim/$ltrim/$rtrim (a value, or {input, chars}), $regex, $regexMatch and
// $regexFind ({match, idx, captures} of the first match, or null);
// and the server's own $length (bytes; null gives null) and $instr ([text, sought, start]:
// the code-point position from 0, -1 when absent; null if any argument is null).
#include <algorithm>
#include <cctype>

#include "expression_operators.h"
#include "text_util.h"

namespace standin {
namespace {

// Evaluates the text operators and exposes them as one table of rows. Operators with positional
// arguments receive them evaluated, while the trims, $regexMatch and $regexFind take the raw
// operand because they accept named fields. Texts are UTF-8 in byte strings, so operators that
// count code points convert to byte offsets with code_point_offset and back with code_points. Some
// operators turn other types into text with coerce_to_text and others throw for them; null gives
// null, "", false or an error depending on the operator. $regex and $regexMatch share regex_holds.
value concat(std::vector<value>& arguments) {
    std::string out;
    for (const value& argument : arguments) {
        if (argument.nullish()) return value::null();
        if (!argument.is_string()) throw type_error("$concat", "only supports strings", argument, 16702);
        out += argument.text();
    }
    return value::of_string(out);
}

// Works on single bytes, which does no harm to UTF-8: the bytes of a character outside ASCII are
// 0x80 or above and never fall into these letter ranges.
template <bool upper>
value change_case(std::vector<value>& arguments) {
    std::string text = coerce_to_text(upper ? "$toUpper" : "$toLower", arguments[0]);
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return value::of_string(text);
}

// Takes the message and code from the caller, so each argument of an operator reports its own
// error.
int64_t numeric_argument(const char* op, const char* what, const value& v, int32_t code) {
    if (!v.is_number()) throw type_error(op, what, v, code);
    return v.as_int64();
}

value substr_bytes(std::vector<value>& arguments) {
    const char* op = "$substrBytes";
    std::string text = coerce_to_text(op, arguments[0]);
    // Negative numbers read as huge unsigned ones: past the end, or "to the end".
    const auto start =
        static_cast<uint64_t>(numeric_argument(op, "starting index must be a numeric type", arguments[1], 16034));
    const auto length =
        static_cast<uint64_t>(numeric_argument(op, "length must be a numeric type", arguments[2], 16035));
    // A byte of the form 10xxxxxx lies inside a character. An offset past the end is not one, so
    // such a start passes this check and gives "" later.
    auto continuation = [&](uint64_t at) {
        return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    if (continuation(start))
        throw argument_error(op, "$substrBytes: Invalid range, starting index is a UTF-8 continuation byte.", 28656);
    // The end is compared by subtraction, so start + length is computed only when it lies inside
    // the text and can't wrap. For "é", two bytes, a length of 1 from 0 ends on its second byte
    // and fails.
    if (start < text.size() && length < text.size() - start && continuation(start + length))
        throw argument_error(op, "$substrBytes: Invalid range, ending index is in the middle of a UTF-8 character.",
                             28657);
    // Needed before substr, which throws when the start lies beyond the end. A length larger than
    // the rest is simply cut there, which is how -1 comes to mean "to the end".
    if (start >= text.size()) return value::of_string("");
    return value::of_string(text.substr(start, length));
}

value substr_code_points(std::vector<value>& arguments) {
    const char* op = "$substrCP";
    // Returns before the numbers are looked at, so a null text gives "" whatever the start and
    // length are.
    if (arguments[0].nullish()) return value::of_string("");
    std::string text = coerce_to_text(op, arguments[0]);
    int64_t start = numeric_argument(op, "starting index must be a numeric type", arguments[1], 34450);
    int64_t length = numeric_argument(op, "length must be a numeric type", arguments[2], 34452);
    if (start < 0) throw argument_error(op, "$substrCP: starting index must be non-negative", 34455);
    if (length < 0) throw argument_error(op, "$substrCP: length must be non-negative", 34454);
    // Both ends are turned from code points into byte offsets, so the cut never splits a
    // character. In "aéb" with start 1 and length 1 the offsets are 1 and 3, and the two bytes of
    // "é" are returned.
    size_t from = code_point_offset(text, static_cast<size_t>(start));
    size_t to = code_point_offset(text, static_cast<size_t>(start + length));
    return value::of_string(text.substr(from, to - from));
}

value str_len_bytes(std::vector<value>& arguments) {
    // Null and missing are no strings and throw here, whereas $length answers null for them and
    // coerces other types.
    if (!arguments[0].is_string()) throw type_error("$strLenBytes", "requires a string argument", arguments[0], 34473);
    return value::of_int32(static_cast<int32_t>(arguments[0].text().size()));
}

value str_len_code_points(std::vector<value>& arguments) {
    if (!arguments[0].is_string()) throw type_error("$strLenCP", "requires a string argument", arguments[0], 34471);
    // Counts characters and not bytes: "é" is 1 here and 2 for $strLenBytes.
    return value::of_int32(static_cast<int32_t>(code_points(arguments[0].text())));
}

value length(std::vector<value>& arguments) {
    if (arguments[0].nullish()) return value::null();
    return value::of_int32(static_cast<int32_t>(coerce_to_text("$length", arguments[0]).size()));
}

value str_case_cmp(std::vector<value>& arguments) {
    std::string a = coerce_to_text("$strcasecmp", arguments[0]), b = coerce_to_text("$strcasecmp", arguments[1]);
    // Folding to upper case also decides the order against the signs between the two letter
    // ranges: '_' sorts after 'B', so "a_" is greater than "ab". The cast to unsigned char is
    // required, as toupper is undefined for negative values.
    for (std::string* text : {&a, &b})
        for (char& c : *text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int result = a.compare(b);
    // compare promises only a sign, so the result is reduced to -1, 0 or 1.
    return value::of_int32(result < 0 ? -1 : (result > 0 ? 1 : 0));
}

value instr(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    std::string text = coerce_to_text("$instr", arguments[0]), sought = coerce_to_text("$instr", arguments[1]);
    int64_t start = arguments.size() > 2 ? numeric_argument("$instr", "start must be a number", arguments[2], 2) : 0;
    if (start < 0) return value::of_int32(-1);
    size_t from = code_point_offset(text, static_cast<size_t>(start));
    // An offset at the end of the text leaves nothing to find, except an empty text sought exactly
    // there: in "ab", "" from 2 is found at 2, but from 3 it is absent.
    if (from == text.size() && !(sought.empty() && code_points(text) == static_cast<size_t>(start)))
        return value::of_int32(-1);
    size_t found = text.find(sought, from);
    if (found == std::string::npos) return value::of_int32(-1);
    // find gives a byte position, which is turned back into code points by counting those before
    // it. In "éa" the "a" lies at byte 2 and the answer is 1.
    return value::of_int32(static_cast<int32_t>(code_points(std::string_view(text).substr(0, found))));
}

// What "$trim" removes without "chars": the server's whitespace (NUL, ASCII blanks, no-break
// and the Unicode spaces U+1680, U+2000 to U+200A).
const std::vector<std::string>& default_trimmed() {
    // The NUL entry is built with an explicit length, because a plain "\0" literal would become an
    // empty string. The entries are strings and not chars, since some of these spaces take several
    // bytes.
    static const std::vector<std::string> spaces = {std::string(1, '\0'),
                                                    " ",
                                                    "\t",
                                                    "\n",
                                                    "\v",
                                                    "\f",
                                                    "\r",
                                                    "\xC2\xA0",
                                                    "\xE1\x9A\x80",
                                                    "\xE2\x80\x80",
                                                    "\xE2\x80\x81",
                                                    "\xE2\x80\x82",
                                                    "\xE2\x80\x83",
                                                    "\xE2\x80\x84",
                                                    "\xE2\x80\x85",
                                                    "\xE2\x80\x86",
                                                    "\xE2\x80\x87",
                                                    "\xE2\x80\x88",
                                                    "\xE2\x80\x89",
                                                    "\xE2\x80\x8A"};
    return spaces;
}

// Removes whole pieces from the chosen ends, as often as one matches. Pieces must not be empty: an
// empty one would match with length 0 and end the trimming early.
std::string trim_text(std::string_view text, bool left, bool right, const std::vector<std::string>& pieces) {
    size_t begin = 0, end = text.size();
    auto piece_at = [&](bool at_start) {
        for (const std::string& piece : pieces) {
            // Compares against what is still left, so the right side can't reach into what the
            // left side has removed. A text of blanks alone ends with begin equal to end and gives
            // "".
            if (piece.size() > end - begin) continue;
            size_t at = at_start ? begin : end - piece.size();
            if (text.compare(at, piece.size(), piece) == 0) return piece.size();
        }
        return size_t{0};
    };
    // With the piece "x", "xxabx" moves begin to 2 here, and the next loop moves end from 5 to 4,
    // which leaves "ab".
    for (size_t length; left && (length = piece_at(true)) > 0;) begin += length;
    for (size_t length; right && (length = piece_at(false)) > 0;) end -= length;
    return std::string(text.substr(begin, end - begin));
}

template <bool left, bool right>
value trim(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    const char* op = left && right ? "$trim" : (left ? "$ltrim" : "$rtrim");
    value input, chars;
    bson_iter_t inner;
    // An object counts as the named form only if it has "input". Any other object, such as
    // {"$toUpper": "$x"}, is evaluated as an expression that yields the text.
    if (BSON_ITER_HOLDS_DOCUMENT(operand) && bson_iter_recurse(operand, &inner) && bson_iter_find(&inner, "input")) {
        input = evaluate(&inner, root, context);
        // The search for "input" has moved the iterator forward, so it is opened again; otherwise
        // "chars" would be missed when it comes first.
        bson_iter_recurse(operand, &inner);
        if (bson_iter_find(&inner, "chars")) chars = evaluate(&inner, root, context);
    } else {
        std::vector<value> arguments = evaluate_arguments(operand, root, context);
        if (arguments.size() != 1)
            throw argument_error(op, std::string(op) + " takes one argument or {input, chars}", 50696);
        input = arguments[0];
    }
    // Leaving "chars" out selects the default blanks, but a "chars" that evaluates to null makes
    // the whole result null.
    if (input.nullish() || (!chars.missing() && chars.nullish())) return value::null();
    if (!input.is_string()) throw type_error(op, "requires its input to be a string", input, 50699);
    if (!chars.missing() && !chars.is_string()) throw type_error(op, "requires 'chars' to be a string", chars, 50700);
    if (chars.missing()) return value::of_string(trim_text(input.text(), left, right, default_trimmed()));
    std::vector<std::string> pieces;
    std::string_view set = chars.text();
    for (size_t i = 0; i < set.size();) {
        // Splits the set by code points, so that a character of several bytes is removed as a
        // whole and never in part. An empty set leaves no pieces, and the text comes back
        // unchanged.
        size_t next = i + code_point_offset(set.substr(i), 1);
        pieces.emplace_back(set.substr(i, next - i));
        i = next;
    }
    return value::of_string(trim_text(input.text(), left, right, pieces));
}

// "/body/flags" as the server's "$regex" reads a pattern text; any other text is the body.
bool regex_holds(const char* op, const value& input, const value& pattern, std::string_view options) {
    if (pattern.type() == BSON_TYPE_REGEX) {
        // A BSON regular expression brings its own options, and those passed by the caller are not
        // used with it.
        const auto& raw = pattern.raw().value.v_regex;
        return input.is_string() && regex_search(input.text(), raw.regex, raw.options);
    }
    // The pattern's type is checked before the input's, so a bad pattern throws even when the
    // input is no string, which by itself only gives false.
    if (!pattern.is_string())
        throw type_error(op, "needs a string or regular expression as its pattern", pattern, 51105);
    std::string_view body = pattern.text();
    size_t close = body.rfind('/');
    // The last slash closes the body, so slashes may occur inside it: "/a/b/i" has the body "a/b"
    // and the flags "i". Flags found this way replace the options passed in, even when they are
    // empty. A single "/" is an ordinary pattern.
    if (body.size() >= 2 && body[0] == '/' && close > 0) {
        options = body.substr(close + 1);
        body = body.substr(1, close - 1);
    }
    return input.is_string() && regex_search(input.text(), body, options);
}

value regex(std::vector<value>& arguments) {
    // Null on either side means no match, so a filter sees false and not null.
    if (arguments[0].nullish() || arguments[1].nullish()) return value::of_bool(false);
    return value::of_bool(regex_holds("$regex", arguments[0], arguments[1], ""));
}

// The evaluated fields, each of which stays missing when the operand does not name it.
struct regex_arguments {
    value input, pattern, options;
};

// {input, regex, options} of $regexMatch and $regexFind.
regex_arguments read_regex_arguments(const char* op, const bson_iter_t* operand, const bson_t* root,
                                     const evaluation_context& context) {
    bson_iter_t inner;
    regex_arguments out;
    if (!BSON_ITER_HOLDS_DOCUMENT(operand)) throw argument_error(op, std::string(op) + " expects an object", 51103);
    bson_iter_recurse(operand, &inner);
    while (bson_iter_next(&inner)) {
        std::string_view key = bson_iter_key(&inner);
        value v = evaluate(&inner, root, context);
        if (key == "input")
            out.input = v;
        else if (key == "regex")
            out.pattern = v;
        else if (key == "options")
            out.options = v;
        else
            throw argument_error(op, std::string(op) + " found an unknown argument: " + std::string(key), 31024);
    }
    // Null or missing input is let through, because the callers answer it differently: $regexMatch
    // with false and $regexFind with null. The pattern is left to them as well, since only
    // $regexMatch takes a BSON regular expression.
    if (!out.input.nullish() && !out.input.is_string())
        throw type_error(op, "needs 'input' to be of type string", out.input, 51104);
    return out;
}

value regex_match(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    const regex_arguments a = read_regex_arguments("$regexMatch", operand, root, context);
    if (a.input.nullish() || a.pattern.nullish()) return value::of_bool(false);
    return value::of_bool(
        regex_holds("$regexMatch", a.input, a.pattern, a.options.is_string() ? a.options.text() : ""));
}

// {"match", "idx", "captures"} of the first match, or null.
value regex_find(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    const regex_arguments a = read_regex_arguments("$regexFind", operand, root, context);
    if (a.input.nullish() || a.pattern.nullish()) return value::null();
    // Only a text will do here, and it goes to the search as it is: the "/body/flags" form is
    // taken apart in regex_holds, which this path does not use.
    if (!a.pattern.is_string()) throw type_error("$regexFind", "needs 'regex' to be a string", a.pattern, 51105);
    // The qualified name is needed, because inside this function a plain regex_find would find the
    // function itself and not the search of the same name in the enclosing namespace.
    const std::optional<regex_found> found =
        standin::regex_find(a.input.text(), a.pattern.text(), a.options.is_string() ? a.options.text() : "");
    if (!found) return value::null();
    document out, captures;
    // The length is passed explicitly, so a match that contains a NUL byte is kept whole. The -1
    // lets the library measure the key instead.
    bson_append_utf8(out.get(), "match", -1, found->match.data(), static_cast<int>(found->match.size()));
    bson_append_int32(out.get(), "idx", -1, static_cast<int32_t>(found->index));
    // BSON arrays are documents with the keys "0", "1" and so on. A group that took no part in the
    // match is written as null, so that the later groups keep their positions.
    for (size_t i = 0; i < found->captures.size(); ++i) {
        const std::string key = std::to_string(i);
        const auto& capture = found->captures[i];
        if (capture)
            bson_append_utf8(captures.get(), key.c_str(), -1, capture->data(), static_cast<int>(capture->size()));
        else
            bson_append_null(captures.get(), key.c_str(), -1);
    }
    // Must come after the loop: the append copies the array as it stands, and later captures would
    // not reach it.
    bson_append_array(out.get(), "captures", -1, captures.get());
    return value::of_document(out.get());
}

}  // namespace

// As in date_operators, a row holds the argument counts and one of two functions; -1 leaves the
// number of arguments open. instr checks for its optional third argument itself, while the other
// handlers with fixed positions rely on these counts before they index. $substr and $substrBytes
// share one function, so errors of either name $substrBytes.
const std::vector<operator_row>& text_operators() {
    static const std::vector<operator_row> rows = {
        {"$concat", 0, -1, concat, nullptr},
        {"$toUpper", 1, 1, change_case<true>, nullptr},
        {"$toLower", 1, 1, change_case<false>, nullptr},
        {"$substr", 3, 3, substr_bytes, nullptr},
        {"$substrBytes", 3, 3, substr_bytes, nullptr},
        {"$substrCP", 3, 3, substr_code_points, nullptr},
        {"$strLenBytes", 1, 1, str_len_bytes, nullptr},
        {"$strLenCP", 1, 1, str_len_code_points, nullptr},
        {"$strcasecmp", 2, 2, str_case_cmp, nullptr},
        {"$length", 1, 1, length, nullptr},
        {"$instr", 2, 3, instr, nullptr},
        {"$trim", 0, 0, nullptr, trim<true, true>},
        {"$ltrim", 0, 0, nullptr, trim<true, false>},
        {"$rtrim", 0, 0, nullptr, trim<false, true>},
        {"$regex", 2, 2, regex, nullptr},
        {"$regexMatch", 0, 0, nullptr, regex_match},
        {"$regexFind", 0, 0, nullptr, regex_find},
    };
    return rows;
}

}  // namespace standin
