#include "schema/mock_schema.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

namespace tarnelsql {
namespace schema {
namespace {

using boost::property_tree::ptree;

const std::string stream_origin = "schema";

// One array member of the top level, or one member of a row, with the words that say
// where it is for an error message.
class reader {
public:
    explicit reader(const std::string& origin) : _origin(origin) {}

    const ptree& array(const ptree& top, const std::string& key) const {
        const ptree& node = member(top, key, "the top level");
        // The reader keeps a scalar as data without children; an empty array has neither.
        if (node.empty() && !node.data().empty()) fail("\"" + key + "\" is not an array");
        return node;
    }

    int64_t integer(const ptree& row, const std::string& key, const std::string& where) const {
        const ptree& node = member(row, key, where);
        auto value = node.empty() ? node.get_value_optional<int64_t>() : boost::none;
        if (!value) fail("\"" + key + "\" in " + where + " is not an integer: " + shown(node));
        return *value;
    }

    std::string text(const ptree& row, const std::string& key, const std::string& where) const {
        const ptree& node = member(row, key, where);
        if (!node.empty()) fail("\"" + key + "\" in " + where + " is not a text: " + shown(node));
        return node.data();
    }

    [[noreturn]] void fail(const std::string& problem) const { throw file_error(_origin + ": " + problem); }

private:
    const ptree& member(const ptree& node, const std::string& key, const std::string& where) const {
        // A path with no separator: keys are taken whole.
        auto child = node.get_child_optional(ptree::path_type(key, '\0'));
        if (!child) fail(where + " lacks \"" + key + "\"");
        return *child;
    }

    // The value quoted, control characters escaped so that the message stays one line.
    static std::string shown(const ptree& node) {
        if (!node.empty()) return "an object or array";
        std::string result = "\"";
        for (unsigned char c : node.data()) {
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

    std::string _origin;
};

std::string row_name(const std::string& array, std::size_t index) {
    return "row " + std::to_string(index + 1) + " of \"" + array + "\"";
}

ptree parse(std::istream& json, const std::string& origin) {
    ptree tree;
    try {
        boost::property_tree::read_json(json, tree);
    } catch (const boost::property_tree::json_parser_error& e) {
        throw file_error(origin + ": not valid JSON: line " + std::to_string(e.line()) + ": " + e.message());
    }
    return tree;
}

}  // namespace

mock_schema::mock_schema(const std::string& filename) {
    if (filename.empty()) return;
    const std::string origin = "schema file \"" + filename + "\"";
    std::ifstream file(filename);
    if (!file.is_open()) throw file_error(origin + ": cannot be read: " + std::strerror(errno));
    // Opening a directory succeeds; its first read fails.
    if (file.peek() == std::ifstream::traits_type::eof() && file.bad())
        throw file_error(origin + ": cannot be read: " + std::strerror(errno));
    from_ptree(parse(file, origin), origin);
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
