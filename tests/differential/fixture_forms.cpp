// The fixture written for each side: stand-in documents, a schema file, MariaDB statements.
#include <cstdio>
#include <sstream>

#include "fixture.h"

namespace differential {

namespace {

std::string json_string(const std::string& text) {
    std::string out = "\"";
    // Works byte by byte, so UTF-8 sequences pass through unchanged.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // Quotes and backslashes keep their own character after the added backslash: a"b
            // becomes "a\"b".
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The cast in the test above is needed where char is signed: the bytes of "ë" would be
            // negative there and be taken for control characters. The escape is six characters and
            // a terminator, which fit in the buffer.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Seventeen significant digits bring back the same double when read, so both sides load equal
// values: 0.1 is written as 0.10000000000000001.
std::string real_text(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// Extended JSON that keeps the catalogue's type: a 64-bit integer stays one even when small,
// and a double stays one when whole.
std::string json_value(const cell& value, int raw_type) {
    // The type is chosen by the cell's kind, and the column's code matters only for integers. A
    // missing cell would come out as null here, so document leaves it out before calling.
    switch (value._kind) {
        case cell::kind::integer:
            return raw_type == 18 ? "{\"$numberLong\": \"" + std::to_string(value._integer) + "\"}"
                                  : std::to_string(value._integer);
        case cell::kind::real: return "{\"$numberDouble\": \"" + real_text(value._real) + "\"}";
        case cell::kind::text: return json_string(value._text);
        case cell::kind::date: return "{\"$date\": {\"$numberLong\": \"" + std::to_string(value._integer) + "\"}}";
        case cell::kind::boolean: return value._integer ? "true" : "false";
        default: return "null";
    }
}

std::string sql_value(const cell& value) {
    switch (value._kind) {
        case cell::kind::integer: return std::to_string(value._integer);
        case cell::kind::real: return real_text(value._real);
        case cell::kind::boolean: return std::to_string(value._integer);
        case cell::kind::text:
        // A date is written from its text, not its milliseconds, and needs the same quotes as a
        // text.
        case cell::kind::date: {
            std::string out = "'";
            // A quote is doubled, and so is a backslash, which MariaDB's default mode reads as the
            // start of an escape: it's becomes 'it''s'.
            for (const char c : value._text)
                out += c == '\'' ? std::string("''") : c == '\\' ? "\\\\" : std::string(1, c);
            return out + "'";
        }
        default: return "NULL";
    }
}

// Every document has an "_id", which the catalogue does not list; MariaDB's table holds the
// same values in an invisible column, so a statement that names it reads the same there.
std::string row_id(std::size_t row) { return std::to_string(row + 1); }

// One document: a dotted column is a field of an embedded document, a missing value no field.
std::string document(const table_def& table, const std::vector<cell>& row, std::size_t row_number) {
    // Values are kept as finished JSON text, so an embedded document can still be extended by
    // editing its text.
    std::vector<std::pair<std::string, std::string>> fields;  // top-level name, value text
    fields.push_back({"_id", "{\"$numberLong\": \"" + row_id(row_number) + "\"}"});
    for (std::size_t i = 0; i < table._columns.size(); ++i) {
        // If an embedded document's only column is missing, the whole document is absent too: a
        // sale without payment.method has no payment field.
        if (row[i]._kind == cell::kind::missing) continue;
        const std::string& name = table._columns[i]._name;
        const std::string value = json_value(row[i], table._columns[i]._raw_type);
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) {
            fields.push_back({name, value});
            continue;
        }
        const std::string inner = json_string(name.substr(dot + 1)) + ": " + value;
        // Only the latest field is looked at, so columns of one embedded document must be
        // neighbours in the table definition; otherwise the name would be written twice.
        if (!fields.empty() && fields.back().first == name.substr(0, dot)) {
            // The new field goes in just before the closing brace: {"a": 1} becomes {"a": 1, "b":
            // 2}.
            fields.back().second.insert(fields.back().second.size() - 1, ", " + inner);
        } else {
            fields.push_back({name.substr(0, dot), "{" + inner + "}"});
        }
    }
    std::string out;
    for (const auto& [name, value] : fields) out += (out.empty() ? "" : ", ") + json_string(name) + ": " + value;
    return "{" + out + "}";
}

// The default covers code 16, the 32-bit integer. A column with a new code needs its own case
// here, or the catalogue calls it an int.
const char* column_type_name(int raw_type) {
    switch (raw_type) {
        case 1: return "double";
        case 2: return "varchar(64)";
        case 8: return "tinyint(1)";
        case 9: return "datetime";
        case 18: return "bigint";
        default: return "int";
    }
}

// Tables without rows are listed as well, which makes orders and scratch known to a reader of the
// catalogue. With views, each item also carries upper-case names beside the lower-case ones; JSON
// names are case-sensitive, so both fit in one object.
std::string catalogue_columns(const std::vector<table_def>& tables, bool with_views) {
    std::vector<std::string> items;
    for (const table_def& t : tables) {
        for (const column_def& c : t._columns) {
            std::string item = "{\"table_schema\": \"test\", \"table_name\": " + json_string(t._name) +
                               ", \"raw_column_name\": " + json_string(c._name) +
                               ", \"raw_type\": " + std::to_string(c._raw_type);
            if (with_views) {
                item += ", \"TABLE_SCHEMA\": \"test\", \"TABLE_NAME\": " + json_string(t._name) +
                        ", \"COLUMN_NAME\": " + json_string(c._name) + ", \"COLUMN_TYPE\": \"" +
                        column_type_name(c._raw_type) +
                        "\", \"IS_NULLABLE\": \"YES\", \"COLUMN_KEY\": \"\", \"COLUMN_DEFAULT\": null, \"EXTRA\": \"\"";
            }
            items.push_back(item + "}");
        }
    }
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ",\n  " : "") + items[i];
    return "[" + out + "]";
}

std::string catalogue_tables(const std::vector<table_def>& tables, bool with_views) {
    std::string out;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const table_def& t = tables[i];
        // The lower-case count is the declared one and the upper-case count below is the real one:
        // for sales, 50000000 and 300.
        out += (i ? ",\n  " : "") + std::string("{\"table_schema\": \"test\", \"table_name\": ") +
               json_string(t._name) + ", \"table_rows\": " +
               (with_views ? "{\"$numberLong\": \"" + std::to_string(t._catalogue_rows) + "\"}"
                           : std::to_string(t._catalogue_rows));
        if (with_views)
            out += ", \"TABLE_SCHEMA\": \"test\", \"TABLE_NAME\": " + json_string(t._name) +
                   ", \"ENGINE\": \"TarnelW\", \"TABLE_ROWS\": " + std::to_string(t._rows.size());
        out += "}";
    }
    return "[" + out + "]";
}

}  // namespace

std::string standin_json(const std::vector<table_def>& tables) {
    std::ostringstream out;
    out << "{\"databases\": {\"test\": {\n";
    for (const table_def& t : tables) {
        out << json_string(t._name) << ": [";
        // The row's index is passed on to become its _id. mariadb_script counts in the same way,
        // so the two must walk the rows in the same order.
        for (std::size_t r = 0; r < t._rows.size(); ++r) out << (r ? ",\n  " : "\n  ") << document(t, t._rows[r], r);
        // The comma after each table is valid JSON only because the catalogue collections follow;
        // the last of those has none.
        out << "],\n";
    }
    std::string names;
    for (std::size_t i = 0; i < tables.size(); ++i)
        names += std::string(i ? ", " : "") +
                 "{\"TABLE_SCHEMA\": \"test\", \"TABLE_NAME\": " + json_string(tables[i]._name) +
                 ", \"TABLE_TYPE\": \"BASE TABLE\"}";
    out << "\"system.information_schema.schemata\": [{\"SCHEMA_NAME\": \"test\"}],\n"
        << "\"system.information_schema.table_names\": [" << names << "],\n"
        << "\"system.information_schema.columns\": " << catalogue_columns(tables, true) << ",\n"
        << "\"system.information_schema.tables\": " << catalogue_tables(tables, true) << "\n"
        << "}}, \"buildInfo\": {\"tarneldb\": true, \"tarnelVersion\": \"v2.1.0\", \"debug\": false}}\n";
    return out.str();
}

std::string schema_json(const std::vector<table_def>& tables) {
    return "{\"columns\": " + catalogue_columns(tables, false) + ",\n\"tables\": " + catalogue_tables(tables, false) +
           "}\n";
}

// The statements must be run in the order returned, since each table is created just before it is
// filled.
std::vector<std::string> mariadb_script(const std::vector<table_def>& tables, const std::string& text_collation) {
    std::vector<std::string> statements;
    for (const table_def& t : tables) {
        // Back quotes are needed for a name such as payment.method, whose dot would otherwise
        // separate a table from a column.
        std::string create = "CREATE TABLE `" + t._name + "` (`_id` BIGINT INVISIBLE";
        // An invisible column gets a value only when it is named, so the INSERT lists all columns,
        // with _id first as in each row below.
        std::string columns = "`_id`";
        for (const column_def& c : t._columns) {
            create += ", `" + c._name + "` " + c._sql_type;
            if (c._raw_type == 2) create += " COLLATE " + text_collation;
            columns += ", `" + c._name + "`";
        }
        statements.push_back(create + ")");
        // An INSERT with no rows after VALUES is a syntax error, so an empty table is only
        // created.
        if (t._rows.empty()) continue;
        std::string insert = "INSERT INTO `" + t._name + "` (" + columns + ") VALUES ";
        for (std::size_t r = 0; r < t._rows.size(); ++r) {
            insert += (r ? ", (" : "(") + row_id(r);
            for (const cell& value : t._rows[r]) insert += ", " + sql_value(value);
            insert += ")";
        }
        statements.push_back(insert);
    }
    return statements;
}

}  // namespace differential
