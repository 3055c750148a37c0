#pragma once
// Rewriting of the document database's connection string.
#include <string>

namespace tarnelsql::utils {

// A connection string without a password may name, in its query parameter "certfile", a
// file whose lines (joined by the two characters backslash and n) become the password;
// every "certfile" parameter is then removed; a file that cannot be read gives no password.
// A string with a password comes back unchanged. Throws std::runtime_error when the text is
// no connection string or the file holds more than 64 KiB.
std::string manipulate_uri(const std::string& uri);

// The connection string without user name, password and "certfile", fit to be shown.
std::string sanitize_uri(const std::string& uri);

}  // namespace tarnelsql::utils
