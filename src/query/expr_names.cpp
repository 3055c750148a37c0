// Text forms of an expression: the canonical name (escaped and plain), the identity key,
// field paths and the debug dump.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string_view>

#include "query/expr.h"

namespace tarnelsql::query {

namespace {

// Appends `text` with every "." written as "__".
void append_without_dots(std::string& out, std::string_view text) {
    for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.')) {
        out.append(text.data(), dot);
        out += "__";
        text.remove_prefix(dot + 1);
    }
    out.append(text.data(), text.size());
}

std::string replace_dots(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    append_without_dots(out, text);
    return out;
}

// A free text inside a key, length first so that no text can imitate the key's punctuation.
std::string counted(const std::string& text) { return std::to_string(text.size()) + ":" + text; }

// A number's decimal digits appended in place, without a temporary text.
template <class Number>
void append_number(std::string& out, Number n) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// The same, appended in place: `lead` (when not NUL), the count and its colon in one piece,
// then the text.
void append_counted(std::string& out, const std::string& text, char lead = '\0') {
    char count[24];
    char* end = count;
    if (lead) *end++ = lead;
    end = std::to_chars(end, count + sizeof count - 1, text.size()).ptr;
    *end++ = ':';
    out.append(count, static_cast<std::size_t>(end - count));
    out += text;
}

std::string key_of(const bsoncxx::types::value& v) {
    switch (v.type()) {
        case bsoncxx::type::k_utf8: return "s" + counted(std::string(v.get_utf8().value));
        case bsoncxx::type::k_int64: return "l" + std::to_string(v.get_int64().value);
        case bsoncxx::type::k_int32: return "i" + std::to_string(v.get_int32().value);
        case bsoncxx::type::k_bool: return v.get_bool().value ? "b1" : "b0";
        case bsoncxx::type::k_null: return "n";
        case bsoncxx::type::k_date: return "d" + std::to_string(v.get_date().to_int64());
        case bsoncxx::type::k_double: {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", v.get_double().value);
            return std::string("f") + text;
        }
        default: return "t" + std::to_string(static_cast<int>(v.type()));
    }
}

std::string trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// A name becomes a document key, which a NUL would end: the NUL of a text shows as "\0".
std::string without_nul(const std::string& text) {
    if (text.find('\0') == std::string::npos) return text;
    std::string shown;
    for (char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown;
}

}  // namespace

// The arguments' names are those each argument made when it was built.
void expr::append_args(std::string& out, bool escape_dots) const {
    if (_args.empty()) return;
    std::size_t size = out.size() + _args.size() + 1;
    for (const auto& arg : _args) size += escape_dots ? arg->_repr.size() : arg->_plain_size;
    out.reserve(size);
    out += '(';
    for (std::size_t i = 0; i < _args.size(); ++i) {
        if (i) out += ',';
        if (escape_dots)
            out += _args[i]->_repr;
        else
            out += _args[i]->plain_name();
    }
    out += ')';
}

std::string expr::build_name(bool escape_dots) const {
    std::string out;
    const std::string& v = _value;
    if (v.empty()) {
        out = func_word();
        append_args(out, escape_dots);
        return out;
    }
    if (v[0] == '$') {
        const std::string_view path = std::string_view(v).substr(1);
        const bool aliased = is_field() && !_is_fact_only;
        if (aliased) {
            out = _collection.alias;
            out += "||";
        }
        if (escape_dots)
            append_without_dots(out, path);
        else
            out += path;
        if (!aliased) append_args(out, escape_dots);
        return out;
    }
    if (_type == type::STRING) {
        out += '\'';
        append_without_dots(out, without_nul(v));
        out += '\'';
        return out;
    }
    append_without_dots(out, v);
    append_args(out, escape_dots);
    return out;
}

// The plain canonical name first, so that keys sort as the names do; then what tells
// equally named expressions apart.
std::string expr::build_key(const std::string& plain_name) const {
    std::size_t args_size = 0;
    for (const auto& arg : _args) args_size += arg->_key.size() + 1;
    std::string out;
    // The own part is short unless a field's or a literal's texts are long.
    out.reserve(plain_name.size() + args_size + _value.size() + _detail.size() + _collection.db.size() +
                _collection.name.size() + _collection.alias.size() + 64);
    out = plain_name;
    // The separator, the type's number and a field's opening bracket in one piece.
    const bool field = is_field();
    char head[24] = {'\x01', '#'};
    char* head_end = std::to_chars(head + 2, head + sizeof head - 1, static_cast<int>(_type)).ptr;
    if (field) *head_end++ = '[';
    out.append(head, static_cast<std::size_t>(head_end - head));
    if (field) {
        append_counted(out, _collection.db);
        append_counted(out, _collection.name);
        append_counted(out, _collection.alias);
        append_counted(out, _value, ']');
    } else if (_type == type::ASTERISK) {
        out += "*";
    } else if (_type == type::STRING || _type == type::DOUBLE || _type == type::INT || _type == type::BOOL ||
               _type == type::NNULL) {
        // Literals are what they hold, whatever they were called.
        if (_bson) {
            out += key_of(*_bson);
        } else {
            append_counted(out, _value);
        }
    } else {
        append_counted(out, _detail);
        if (_bson) out += key_of(*_bson);
        if (_first_expr_num) {
            out += 'o';
            append_number(out, *_first_expr_num);
        }
        if (_else_expr_num) {
            out += 'e';
            append_number(out, *_else_expr_num);
        }
        if (_when_count != -1) {
            out += 'w';
            append_number(out, _when_count);
        }
    }
    if (!_args.empty()) {
        out += '(';
        for (std::size_t i = 0; i < _args.size(); ++i) {
            if (i) out += ',';
            out += _args[i]->key();
        }
        out += ')';
    }
    return out;
}

void expr::make_names() {
    std::string plain = build_name(false);
    _plain_size = plain.size();
    _key = build_key(plain);
    // Escaping only rewrites dots, and an argument's names differ only where its plain name
    // has one: a plain name without a dot is the escaped name too.
    _dotted.clear();
    if (plain.find('.') == std::string::npos) {
        _repr = std::move(plain);
    } else {
        _repr = build_name(true);
        _dotted = std::move(plain);
    }
    _field_name.clear();
    if (is_field() && !_value.empty()) {
        if (!_is_fact_only) {
            _field_name = _collection.alias;
            _field_name += ".$";
        }
        _field_name.append(_value, 1, std::string::npos);
    }
}

std::string expr::value(std::size_t offset) const { return _value.substr(offset); }

std::string expr::get_reference() const { return "$" + _collection.alias + "." + _value; }

std::string expr::dot_to_uscore(std::string input) const {
    if (input.find('.') == std::string::npos) return input;
    return replace_dots(input);
}

std::string expr::to_string(int indent) const {
    std::ostringstream os;
    os << std::string(indent > 0 ? indent : 0, ' ');
    std::string label = trim(_value);
    os << (label.empty() ? func_name() : label) << " ";
    ::operator<<(os, _collection);
    os << args_to_string(indent + 2);
    return os.str();
}

std::string expr::args_to_string(int indent) const {
    if (_args.empty()) return "\n";
    std::string out = ":\n";
    for (const auto& arg : _args) out += arg->to_string(indent);
    return out;
}

std::ostream& operator<<(std::ostream& os, const expr& e) { return os << e.to_string(2); }

}  // namespace tarnelsql::query
