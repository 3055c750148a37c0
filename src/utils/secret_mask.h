#pragma once
// Secrets kept out of log lines, error messages and answers: one mask text, masked copies of
// backend commands and replies, statement texts with their passwords hidden, and expression
// texts left out while a statement holds a password.
#include <cstddef>
#include <string>
#include <string_view>

#include "bsoncxx/document.h"

namespace tarnelsql::utils {

// Stands in for every secret that a log line, an error message or an answer does not show.
inline constexpr const char secret_mask[] = "********";

// Secrets in backend commands and replies: the password digest "pwd", the login proof "key",
// stored "credentials" and the MySQL hash "customData.mysql_hash". Whatever shows a command
// or reply in a log line or an error message shows a masked copy.

// A copy of `doc` in which the value of every member "pwd", "key" or "credentials", and of
// every "mysql_hash" anywhere below a member "customData" (arrays included), at any depth,
// is the mask text.
bsoncxx::document::value masked(bsoncxx::document::view doc);

// Passwords in statement texts, hidden before they reach a log line. Works on the text alone,
// so statements that do not parse are covered too.

// The statement with the quoted value of every IDENTIFIED [WITH plugin] BY '...',
// IDENTIFIED BY PASSWORD '...' and PASSWORD('...') (so also USING PASSWORD('...')) replaced
// by the secret mask. An unterminated value is hidden up to the end of the text.
std::string mask_passwords(std::string_view sql);

// Whether `sql` holds a value that mask_passwords hides.
bool holds_password(std::string_view sql);

// How much of a statement a log line shows.
constexpr std::size_t statement_log_limit = 4096;

// `sql` as a log line shows it: passwords masked, control characters escaped (utils::log_text)
// and, past statement_log_limit bytes, cut and followed by its length.
std::string log_statement(std::string_view sql);

// Expression texts in debug lines show literals as written. While a statement that holds a
// password is being modelled or built on this thread, those lines leave the texts out.

class secret_scope {
public:
    // Active for its lifetime when `holds_secret` is true; scopes nest.
    explicit secret_scope(bool holds_secret);
    ~secret_scope();
    secret_scope(const secret_scope&) = delete;
    secret_scope& operator=(const secret_scope&) = delete;

private:
    bool _counted;
};

// `text` fit for one log line (utils::log_text), or a placeholder while a secret_scope is
// active on this thread.
std::string shown(const std::string& text);

}  // namespace tarnelsql::utils
