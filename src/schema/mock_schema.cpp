#include "schema/mock_schema.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "utils/file_text.h"

namespace tarnelsql {
namespace schema {
namespace {

using boost::property_tree::ptree;

const std::string stream_origin = "schema";

// An empty text value as the reader holds it.
const std::string empty_text(1, '\0');

// Far beyond any catalogue's size; a bound so that a device such as /dev/zero ends in an error.
constexpr std::size_t max_schema_file_bytes = std::size_t(64) << 20;

// A schema file is three levels deep; the JSON reader recurses once per level.
constexpr int max_depth = 16;

// `text` quoted, control characters escaped so that a message stays one line.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            result += escaped;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result + "\"";
}

// One array member of the top level, or one member of a row, with the words that say
// where it is for an error message.
class reader {
public:
    explicit reader(const std::string& origin) : _origin(origin) {}

    const ptree& array(const ptree& top, const std::string& key) const {
        const ptree& node = member(top, key, "the top level");
        // A scalar is data without children; an empty array has neither.
        if (!is_container(node)) fail("\"" + key + "\" is not an array");
        return node;
    }

    int64_t integer(const ptree& row, const std::string& key, const std::string& where) const {
        const ptree& node = member(row, key, where);
        // Read as property_tree reads a value (the whole text, white space after it allowed),
        // without its boost::optional, in which GCC sees a value that may be uninitialized.
        std::istringstream in(node.data());
        int64_t value = 0;
        in >> value;
        if (!in.eof()) in >> std::ws;
        if (is_container(node) || in.fail() || in.get() != std::istringstream::traits_type::eof()) {
            fail("\"" + key + "\" in " + where + " is not an integer: " + shown(node));
        }
        return value;
    }

    std::string text(const ptree& row, const std::string& key, const std::string& where) const {
        const ptree& node = member(row, key, where);
        if (is_container(node)) fail("\"" + key + "\" in " + where + " is not a text: " + shown(node));
        return value_of(node);
    }

    [[noreturn]] void fail(const std::string& problem) const { throw file_error(_origin + ": " + problem); }

private:
    const ptree& member(const ptree& node, const std::string& key, const std::string& where) const {
        // A path with no separator: keys are taken whole.
        auto child = node.get_child_optional(ptree::path_type(key, '\0'));
        if (!child) fail(where + " lacks \"" + key + "\"");
        return *child;
    }

    // An empty text is read as one NUL (see prepared()), so empty data is an empty container.
    static bool is_container(const ptree& node) { return !node.empty() || node.data().empty(); }
    static std::string value_of(const ptree& node) { return node.data() == empty_text ? std::string() : node.data(); }

    static std::string shown(const ptree& node) {
        if (is_container(node)) return "an object or array";
        return quoted(value_of(node));
    }

    std::string _origin;
};

std::string row_name(const std::string& array, std::size_t index) {
    return "row " + std::to_string(index + 1) + " of \"" + array + "\"";
}

// The reader keeps every value as text: an empty text and an empty array or object would
// all read as an empty node. An empty text value is written as the text "\u0000" (one NUL)
// instead, so an empty node is always an empty array or object. Arrays and objects nested
// deeper than any schema file needs are refused before the recursive reader sees them.
std::string prepared(const std::string& text, const std::string& origin) {
    std::string out;
    out.reserve(text.size());
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            const std::size_t after = text.find_first_not_of(" \t\r\n", end + 1);
            const bool is_key = after != std::string::npos && text[after] == ':';
            if (end == i + 1 && !is_key) {
                out += "\"\\u0000\"";
            } else {
                out.append(text, i, end + 1 - i);
            }
            i = end;
            continue;
        }
        if (c == '[' || c == '{') {
            if (++depth > max_depth)
                throw file_error(origin + ": nested more than " + std::to_string(max_depth) + " levels deep");
        } else if (c == ']' || c == '}') {
            --depth;
        }
        out += c;
    }
    return out;
}

ptree parse(std::istream& json, const std::string& origin) {
    const std::string text{std::istreambuf_iterator<char>(json), std::istreambuf_iterator<char>()};
    std::istringstream stream(prepared(text, origin));
    ptree tree;
    try {
        boost::property_tree::read_json(stream, tree);
    } catch (const boost::property_tree::json_parser_error& e) {
        throw file_error(origin + ": not valid JSON: line " + std::to_string(e.line()) + ": " + e.message());
    }
    return tree;
}

}  // namespace

mock_schema::mock_schema(const std::string& filename) {
    if (filename.empty()) return;
    const std::string origin = "schema file " + quoted(filename);
    std::istringstream text;
    try {
        text.str(utils::file_text(filename, max_schema_file_bytes));
    } catch (const std::runtime_error& e) {
        throw file_error(origin + ": cannot be read: " + e.what());
    }
    from_ptree(parse(text, origin), origin);
}

mock_schema::mock_schema(std::istream& json) { from_ptree(parse(json, stream_origin), stream_origin); }

mock_schema::mock_schema(const ptree& tree) { from_ptree(tree, stream_origin); }

void mock_schema::from_ptree(const ptree& tree, const std::string& origin) {
    clear();
    const reader read(origin);

    std::size_t index = 0;
    for (const auto& entry : read.array(tree, "columns")) {
        const std::string where = row_name("columns", index++);
        const int64_t raw_type = read.integer(entry.second, "raw_type", where);
        // A code outside one byte would be cut to another type.
        if (raw_type < 0 || raw_type > std::numeric_limits<uint8_t>::max())
            read.fail("\"raw_type\" in " + where + " is not a BSON type code (0 to 255): " + std::to_string(raw_type));
        const std::string column_name = read.text(entry.second, "raw_column_name", where);
        const std::string table = read.text(entry.second, "table_name", where);
        const std::string db = read.text(entry.second, "table_schema", where);
        add_column(db, table, column_name, static_cast<bsoncxx::type>(raw_type));
    }

    index = 0;
    for (const auto& entry : read.array(tree, "tables")) {
        const std::string where = row_name("tables", index++);
        const int64_t rows = read.integer(entry.second, "table_rows", where);
        // A negative count would wrap to a huge one and make the table the fact table.
        if (rows < 0) read.fail("\"table_rows\" in " + where + " is negative: " + std::to_string(rows));
        const std::string table = read.text(entry.second, "table_name", where);
        const std::string db = read.text(entry.second, "table_schema", where);
        set_collection_size(db, table, static_cast<std::size_t>(rows));
    }
}

}  // namespace schema
}  // namespace tarnelsql
