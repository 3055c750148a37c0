#include "json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "base64/base64.h"
#include "bsoncxx/types.h"

namespace tarnelsql {

namespace {

// A double with the fewest significant digits that read back to the same value, in %g
// notation with at least the six digits of printf's default, so short values print as
// %g prints them and longer ones keep every digit they need.
void write_double(std::string& out, double d) {
    if (std::isnan(d)) {
        out += std::signbit(d) ? "-nan" : "nan";
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-inf" : "inf";
        return;
    }
    char buffer[64];
    // The shortest scientific form tells the number of significant digits needed.
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
    int digits = 0;
    for (const char* p = buffer; p != shortest.ptr && *p != 'e'; ++p) {
        digits += (*p >= '0' && *p <= '9') ? 1 : 0;
    }
    const int precision = digits > 6 ? digits : 6;
    const auto general = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, precision);
    out.append(buffer, general.ptr);
}

template <typename Integer>
void write_integer(std::string& out, Integer i) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
    out.append(buffer, result.ptr);
}

// The bytes a quoted text escapes: the quote, the backslash and the control characters. One
// look-up a byte keeps the scan of long texts short.
constexpr std::array<bool, 256> k_escaped = [] {
    std::array<bool, 256> escaped{};
    for (int c = 0; c < 0x20; ++c) escaped[c] = true;
    escaped['"'] = true;
    escaped['\\'] = true;
    return escaped;
}();

bool needs_escape(char c) { return k_escaped[static_cast<unsigned char>(c)]; }

void write_quoted(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!needs_escape(c)) continue;
        // The characters before an escaped one go in as one piece.
        out.append(text, plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
        }
    }
    out.append(text, plain, text.size() - plain);
    out += '"';
}

// Code and symbols are written bare, up to their first NUL.
void write_bare(std::string& out, std::string_view text) { out += text.substr(0, text.find('\0')); }

// Indentation stops growing at this many levels, so the text of a deeply nested document
// stays linear in the document's size.
constexpr std::size_t max_indent = 32;

// A line end and the deepest indentation: every new line with its indentation is a prefix.
constexpr auto k_line_start = [] {
    std::array<char, 1 + 4 * max_indent> text{};
    text[0] = '\n';
    for (std::size_t i = 1; i < text.size(); ++i) text[i] = ' ';
    return text;
}();

// Writes values at a nesting depth: the members of a container at depth d are indented by d
// levels and its closing bracket by d - 1; a top-level value has depth 1.
class json_visitor {
public:
    explicit json_visitor(std::string& out) : _out(out) {}

    // The key as a member of an object; nothing but the indentation for an array member.
    void visit_key(std::string_view key, std::size_t depth, bool in_array) {
        pad(depth - 1);
        if (!in_array) write_key(key);
    }

    // A member's line end and indentation go out as one append and its key's " : " by
    // characters: printing a pipeline writes thousands of members.
    void visit_container(bsoncxx::document::view view, bool is_array, std::size_t depth) {
        _out += is_array ? '[' : '{';
        bool first = true;
        for (const auto& element : view) {
            if (!first) {
                _out += ',';
                _out += ' ';
            }
            first = false;
            new_line(depth);
            if (!is_array) write_key(element.key());
            visit_value(element, depth + 1);
        }
        new_line(depth - 1);
        _out += is_array ? ']' : '}';
    }

    // Any object with the accessors of an element or a value. False for a type that is no
    // BSON type, with nothing written.
    template <typename V>
    bool visit_value(const V& v, std::size_t depth) {
        using bsoncxx::type;
        switch (v.type()) {
            case type::k_double: write_double(_out, v.get_double().value); return true;
            case type::k_utf8: write_quoted(_out, v.get_utf8().value); return true;
            case type::k_document: visit_container(v.get_document().value, false, depth); return true;
            case type::k_array: visit_container(v.get_array().value.as_document(), true, depth); return true;
            case type::k_binary: {
                const auto bin = v.get_binary();
                wrapper(depth,
                        {{"$type", bsoncxx::to_string(bin.sub_type)}, {"$binary", base64_encode(bin.bytes, bin.size)}});
                return true;
            }
            case type::k_undefined: wrapper(depth, {{"$undefined", "true"}}); return true;
            case type::k_oid: wrapper(depth, {{"$oid", quoted(v.get_oid().value.to_string())}}); return true;
            case type::k_bool: _out += v.get_bool().value ? "true" : "false"; return true;
            case type::k_date: {
                std::string millis;
                write_integer(millis, v.get_date().to_int64());
                wrapper(depth, {{"$date", millis}});
                return true;
            }
            case type::k_null: _out += "null"; return true;
            case type::k_regex: {
                const auto regex = v.get_regex();
                wrapper(depth, {{"$regex", quoted(regex.regex)}, {"$options", quoted(regex.options)}});
                return true;
            }
            case type::k_dbpointer: {
                const auto pointer = v.get_dbpointer();
                wrapper(depth, {{"$ref", quoted(pointer.collection)}, {"$id", quoted(pointer.value.to_string())}});
                return true;
            }
            case type::k_code: write_bare(_out, v.get_code().code); return true;
            case type::k_symbol: write_bare(_out, v.get_symbol().symbol); return true;
            case type::k_codewscope: write_bare(_out, v.get_codewscope().code); return true;
            case type::k_int32: write_integer(_out, v.get_int32().value); return true;
            case type::k_timestamp: timestamp(depth, v.get_timestamp()); return true;
            case type::k_int64: write_integer(_out, v.get_int64().value); return true;
            case type::k_decimal128: _out += v.get_decimal128().value.to_string(); return true;
            case type::k_maxkey: wrapper(depth, {{"$maxKey", "1"}}); return true;
            case type::k_minkey: wrapper(depth, {{"$minKey", "1"}}); return true;
        }
        return false;
    }

private:
    struct member {
        std::string_view key;
        std::string text;
    };

    // The indentation of `n` levels.
    void pad(std::size_t n) { _out.append(k_line_start.data() + 1, 4 * std::min(n, max_indent)); }

    // A line end and the indentation of `n` levels.
    void new_line(std::size_t n) { _out.append(k_line_start.data(), 1 + 4 * std::min(n, max_indent)); }

    // The quoted key and " : ".
    void write_key(std::string_view key) {
        write_quoted(_out, key);
        _out += ' ';
        _out += ':';
        _out += ' ';
    }

    static std::string quoted(std::string_view text) {
        std::string q;
        write_quoted(q, text);
        return q;
    }

    // {"$key" : text, ...} at the value's own depth.
    void wrapper(std::size_t depth, std::initializer_list<member> members) {
        _out += "{\n";
        bool first = true;
        for (const auto& m : members) {
            if (!first) {
                _out += ",\n";
            }
            first = false;
            pad(depth);
            write_quoted(_out, m.key);
            _out += " : ";
            _out += m.text;
        }
        _out += '\n';
        pad(depth - 1);
        _out += '}';
    }

    void timestamp(std::size_t depth, const bsoncxx::types::b_timestamp& ts) {
        _out += "{\n";
        pad(depth);
        _out += "\"$timestamp\" : {\n";
        pad(depth + 1);
        _out += "\"$t\" : ";
        write_integer(_out, ts.timestamp);
        _out += ",\n";
        pad(depth + 1);
        _out += "\"$i\" : ";
        write_integer(_out, ts.increment);
        _out += '\n';
        pad(depth);
        _out += "}\n";
        pad(depth - 1);
        _out += '}';
    }

    std::string& _out;
};

}  // namespace

void append_json(std::string& out, bsoncxx::document::view view) { json_visitor(out).visit_container(view, false, 1); }

std::string to_json(bsoncxx::document::view view) {
    std::string out;
    append_json(out, view);
    return out;
}

std::string to_json(const bsoncxx::document::element& element) {
    std::string out;
    if (!element) {
        return out;
    }
    json_visitor visitor(out);
    visitor.visit_key(element.key(), 1, false);
    if (!visitor.visit_value(element, 1)) {
        out.clear();
    }
    return out;
}

std::string to_json(const bsoncxx::types::value& value) {
    std::string out;
    json_visitor(out).visit_value(value, 1);
    return out;
}

std::string double_text(double d) {
    std::string out;
    write_double(out, d);
    return out;
}

}  // namespace tarnelsql
