#pragma once
// Administrative commands on the backend and the mapping of driver errors to MySQL errors.
#include <cstdint>
#include <optional>
#include <string>

#include "bsoncxx/document.h"
#include "mongocxx/database.h"
#include "mongocxx/exception.h"

namespace tarnelsql::utils {

// Runs `cmd` on `db` and returns the reply when its "ok" reports success; otherwise throws
// backend_error. Command and reply are logged with their secrets masked. A driver error
// (no reply came) is logged through parse_exception and passes on unchanged.
bsoncxx::document::value run_tarneld_command(mongocxx::database db, bsoncxx::document::view cmd);
// The same; the error names the command as `shown_as`, where its text would hide the server's
// message from a client that keeps only the first bytes of an error.
bsoncxx::document::value run_tarneld_command(mongocxx::database db, bsoncxx::document::view cmd,
                                             const std::string& shown_as);

// Nothing when the reply's "ok" is true, the int32 1 or the double 1.0; otherwise the
// failure text, which shows the reply with its secrets masked.
std::optional<std::string> reply_failure(bsoncxx::document::view reply);

// A driver error as a MySQL error: 1105, "TLX01" and a message naming the server's reply
// (secrets masked), the kind of error and its detail. Logs the result.
void parse_exception(const mongocxx::exception& e, int32_t& code, std::string& state, std::string& message);

}  // namespace tarnelsql::utils
