/*
 * Each error is a small class whose constructor hands a number and a SQLSTATE to the base and then
 * writes the message into the shared _what. Readers take those three values through the base
 * class, so a catch of the base serves them all. Several classes share a number and differ only in
 * state or text. The one formatting step is to_string, which turns the three into a single line.
 */
#include "exception.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace tarnelsql {

// Leaves _what empty; the derived constructor's body runs after this one and fills it in.
exception::exception(int32_t code, const std::string& state) : _code(code), _state(state) {}

std::string exception::to_string() const {
    std::ostringstream out;
    out << "ERROR " << _code << " (" << _state << "): " << _what;
    // One line, whatever the message quotes: a statement or a name may hold line breaks, and
    // a statement read from standard input ends with one.
    std::string line = out.str();
    // The text starts with "ERROR", so a last non-blank character is always found and end is one
    // past it.
    const std::size_t end = line.find_last_not_of(" \t\r\n") + 1;
    // The blank tail is cut only when it holds a line break: "x; \n" ends as "x;", while a message
    // that ends in plain spaces keeps them.
    if (line.find_first_of("\r\n", end) != std::string::npos) line.erase(end);
    // Breaks inside the text become one space per character, so "a\r\nb" reads "a", two spaces,
    // "b". The stored message is untouched, and what() still returns the breaks.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

// The view is copied into a string of its own, so the caller's text need not outlive the
// exception.
collection_not_found::collection_not_found(std::string_view collection) : exception(1146, "TLX02") {
    _what = "Collection '" + std::string(collection) + "' does not exist";
}

operator_not_implemented::operator_not_implemented(std::string_view expression, std::string_view msg)
    : exception(1235, "TLX03") {
    _what = "Expression '" + std::string(expression) + "' not implemented in TarnelSQL";
    // An empty msg adds no colon: "Expression 'X' not implemented in TarnelSQL" stands alone, and
    // with msg "y" it ends in ": y".
    if (!msg.empty()) _what += ": " + std::string(msg);
}

unknown_column::unknown_column(std::string column, std::string clause) : exception(1054, "TLX04") {
    _what = "Unknown column '" + column + "' in '" + clause + "'";
}

// Same number and state as the form above, but it names the place as database and collection, for
// example 'db.c', instead of a clause.
unknown_column::unknown_column(const std::string& db, const std::string& collection, const std::string& column)
    : exception(1054, "TLX04") {
    _what = "Unknown column '" + column + "' in '" + db + "." + collection + "'";
}

out_of_range::out_of_range(std::string name, std::string value, std::string msg) : exception(1231, "TLX05") {
    _what = "Wrong value " + value + "for '" + name + "' - " + msg;
}

unknown_command::unknown_command(std::string cmd) : exception(1064, "TLX06") { _what = "Unknown command " + cmd; }

auth_not_implemented::auth_not_implemented(std::string name) : exception(1251, "TLX07") {
    _what = "Authentication method " + name + " not implemented";
}

// The flag says only whether a password was used; the password itself never reaches the message.
access_denied::access_denied(std::string username, bool password) : exception(1045, "TLX08") {
    _what = "Access denied for user '" + username + "' (using password: " + (password ? "YES" : "NO") + ")";
}

packets_out_of_order::packets_out_of_order() : exception(1156, "08S01") { _what = "Got packets out of order"; }

hash_not_allowed::hash_not_allowed() : exception(1132, "TLX09") {
    _what = "Password must be specified using 'IDENTIFIED BY PASSWORD' syntax";
}

user_already_exists::user_already_exists() : exception(1396, "TLX10") {
    _what = "Cannot create a user that already exists";
}

backend_error::backend_error(std::string cmd, std::string errmsg) : exception(1219, "TLX11") {
    _what = "Error while executing '" + cmd + "', error: " + errmsg;
}

no_permission_to_create_user::no_permission_to_create_user() : exception(1211, "TLX12") {
    _what = "Cannot create user - must be logged in as root";
}

// The statement is appended as it came, line breaks included; to_string is what brings it to one
// line. The number 1064 is also that of unknown_command, so only the state tells the two apart.
parse_error::parse_error(std::string sql) : exception(1064, "TLX13") {
    _what =
        "You have an error in your SQL syntax: check the manual that corresponds to your TarnelSQL server "
        "version for the right syntax to use: " +
        sql;
}

unknown_table::unknown_table(std::string table) : exception(1051, "TLX14") { _what = "Unknown table '" + table + "'"; }

no_database_selected::no_database_selected() : exception(1046, "3D000") { _what = "No database selected"; }

unknown_database::unknown_database(const std::string& db) : exception(1049, "42000") {
    _what = "Unknown database '" + db + "'";
}

incorrect_database_name::incorrect_database_name(const std::string& db) : exception(1102, "42000") {
    _what = "Incorrect database name '" + db + "'";
}

// The caller supplies the whole sentence, and nothing is put around it.
unknown_system_variable::unknown_system_variable(std::string message) : exception(1193, "HY000") {
    _what = std::move(message);
}

not_supported::not_supported(std::string what) : exception(1235, "TLX15") {
    _what = what + " not supported yet in TarnelSQL";
}

// Shares number and state with not_supported, so a client can tell them apart only by the text.
cannot_translate::cannot_translate(std::string message) : exception(1235, "TLX15") { _what = std::move(message); }

missing_match_in_join::missing_match_in_join(std::string table) : exception(1235, "TLX16") {
    _what = "Unrestricted cross joins are unsupported in TarnelSQL. Table '" + table + "' is missing a join condition.";
}

// Number 1054 is also unknown_column's; state TLX17 marks the ambiguous case.
ambiguous_column::ambiguous_column(std::string column, std::string clause) : exception(1054, "TLX17") {
    _what = "Column '" + column + "' in '" + clause + "' is ambiguous";
}

unknown_backend::unknown_backend(std::string what) : exception(1286, "TLX18") { _what = "Unknown backend: " + what; }

backend_too_old::backend_too_old(std::string err) : exception(1286, "TLX19") { _what = "Backend too old: " + err; }

syntax_error::syntax_error(std::string what) : exception(1149, "TLX20") { _what = "Syntax Error: " + what; }

column_type_not_supported::column_type_not_supported(bsoncxx::type btype) : exception(1367, "TLX21") {
    _what = "Column type " + bsoncxx::to_string(btype) + " not supported";
}

// Keeps the number and state of the form without a column, so code that tests either value treats
// both alike.
column_type_not_supported::column_type_not_supported(bsoncxx::type btype, const std::string& column)
    : exception(1367, "TLX21") {
    _what = "Column type " + bsoncxx::to_string(btype) + " of column '" + column + "' not supported";
}

cannot_parse_date::cannot_parse_date(std::string date) : exception(1367, "TLX22") {
    _what = "Cannot parse date: " + date;
}

different_column_count::different_column_count() : exception(1222, "21000") {
    _what = "The used SELECT statements have a different number of columns";
}

empty_query::empty_query() : exception(1065, "42000") { _what = "Query was empty"; }

invalid_group_function::invalid_group_function() : exception(1111, "HY000") { _what = "Invalid use of group function"; }

wrong_group_field::wrong_group_field(const std::string& name) : exception(1056, "42000") {
    _what = "Can't group on '" + name + "'";
}

// The number comes from the caller, while the state is HY000 for every window error.
window_form_error::window_form_error(int32_t code, std::string message) : exception(code, "HY000") {
    _what = std::move(message);
}

// Here the state is the caller's too, so one class carries whichever conversion error was raised.
strict_conversion_error::strict_conversion_error(int32_t code, const std::string& state, std::string message)
    : exception(code, state) {
    _what = std::move(message);
}

nonunique_table::nonunique_table(const std::string& alias) : exception(1066, "42000") {
    _what = "Not unique table/alias: '" + alias + "'";
}

// The row in the text is fixed, as the constructor is given no row number.
column_count_mismatch::column_count_mismatch() : exception(1136, "21000") {
    _what = "Column count doesn't match value count at row 1";
}

}  // namespace tarnelsql
