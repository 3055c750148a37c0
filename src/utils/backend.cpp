/*
 * Sends a command to the backend, judges the reply by its "ok" field and turns failures into log
 * lines and exceptions. A server error thrown by the driver goes through parse_exception and is
 * rethrown, while a reply that arrives but reports failure becomes a backend_error. Commands and
 * replies pass through masked_json before they reach a log line or an error text.
 */
#include "utils/backend.h"

#include "exception.h"
#include "json.h"
#include "log.h"
#include "utils/secret_mask.h"
#include "utils/text.h"

namespace tarnelsql::utils {

namespace {
std::string masked_json(bsoncxx::document::view doc) { return to_json(masked(doc).view()); }
}  // namespace

std::optional<std::string> reply_failure(bsoncxx::document::view reply) {
    const auto ok = reply["ok"];
    if (!ok) return "Missing 'ok' key in response from backend: " + masked_json(reply);
    bool success = false;
    switch (ok.type()) {
        case bsoncxx::type::k_bool: success = ok.get_bool().value; break;
        case bsoncxx::type::k_int32: success = ok.get_int32().value == 1; break;
        case bsoncxx::type::k_double: success = ok.get_double().value == 1.0; break;
        // Any other type, int64 included, counts as a failure whatever its value.
        default: return "Wrong type returned for 'ok' key: " + masked_json(reply);
    }
    if (success) return std::nullopt;
    return masked_json(reply);
}

bsoncxx::document::value run_tarneld_command(mongocxx::database db, bsoncxx::document::view cmd) {
    return run_tarneld_command(std::move(db), cmd, std::string());
}

bsoncxx::document::value run_tarneld_command(mongocxx::database db, bsoncxx::document::view cmd,
                                             const std::string& shown_as) {
    // The masked text is made only where it is shown: a debug line or a failure.
    LOG(DEBUG) << "db.runCommand(" << masked_json(cmd) << ")";
    bsoncxx::document::value reply;
    try {
        reply = db.run_command(cmd);
    } catch (const mongocxx::operation_exception& e) {
        // Called for its log line: the three results are dropped and the caller gets the original
        // exception.
        int32_t code;
        std::string state, message;
        parse_exception(e, code, state, message);
        throw;
    }
    if (auto failure = reply_failure(reply.view())) {
        LOG(WARNING) << *failure;
        // errmsg is a view into this masked copy, so the copy needs a name that lives until the
        // throw has built its text.
        const auto shown = masked(reply.view());
        const auto errmsg = shown.view()["errmsg"];
        throw backend_error(shown_as.empty() ? masked_json(cmd) : shown_as, errmsg ? to_json(errmsg) : std::string());
    }
    LOG(DEBUG) << masked_json(reply.view());
    return reply;
}

void parse_exception(const mongocxx::exception& e, int32_t& code, std::string& state, std::string& message) {
    message.clear();
    if (const auto* op = dynamic_cast<const mongocxx::operation_exception*>(&e)) {
        message = "TarnelW server error: ";
        if (op->raw_server_error()) message += oneline(masked_json(op->raw_server_error()->view()));
    }
    message += " ERROR: " + e.code().message() + ".  " + e.what();
    // Code and state are the same for every exception; only the message tells them apart.
    code = 1105;
    state = "TLX01";
    LOG(ERROR) << "ERROR " << code << " (" << state << "): " << message;
}

}  // namespace tarnelsql::utils
