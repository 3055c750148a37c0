/*
 * Asks the backend for buildInfo, checks that the reply has the expected fields, and compares the
 * version in it with the ranges in tarneld_versions. Verification fetches the reply once, parses
 * its version text into four numbers and returns the display text if a range holds them. A reply
 * that is refused is logged, masked, before the exception leaves.
 */
#include "utils/server_version.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bsoncxx/builder.h"
#include "exception.h"
#include "json.h"
#include "log.h"
#include "utils/backend.h"
#include "utils/secret_mask.h"

namespace tarnelsql::utils {

namespace {

void log_build_info(bsoncxx::document::view reply) { LOG(INFO) << "buildInfo: " << to_json(masked(reply).view()); }

// The "buildInfo" reply of a TarnelW server; unknown_backend for any other server.
bsoncxx::document::value tarneld_build_info(mongocxx::database db) {
    using bsoncxx::builder::basic::kvp;
    auto reply = run_tarneld_command(db, bsoncxx::builder::basic::make_document(kvp("buildInfo", 1)).view());
    const auto view = reply.view();
    const char* fault = nullptr;
    // Presence is tested before the type, and the first fault found is the one reported.
    if (!view["tarneldb"]) {
        fault = "Server does not have 'tarneldb: true' in buildInfo output";
    } else if (!view["tarnelVersion"]) {
        fault = "missing tarnelVersion in buildInfo output";
    } else if (view["tarnelVersion"].type() != bsoncxx::type::k_utf8) {
        fault = "tarnelVersion is not a string in buildInfo output";
    }
    // One exit for all faults, so the reply is logged whichever check failed.
    if (fault != nullptr) {
        log_build_info(view);
        throw unknown_backend(fault);
    }
    return reply;
}

// "tarnelVersion", with "-dbg" for a debug build: "debug" true (a flag that is false, or
// absent, marks none).
std::string version_text(bsoncxx::document::view reply) {
    std::string text(reply["tarnelVersion"].get_utf8().value);
    const auto debug = reply["debug"];
    if (debug && debug.type() == bsoncxx::type::k_bool && debug.get_bool().value) text += "-dbg";
    return text;
}

bool supported(const version_t& v) {
    for (const auto& [from, to] : tarneld_versions) {
        // Half-open range: `from` itself is supported, `to` is not.
        if (from <= v && v < to) return true;
    }
    return false;
}

}  // namespace

std::string tarneld_version_string(mongocxx::database db) { return version_text(tarneld_build_info(db).view()); }

version_t parse_tarneld_version(const std::string& text) {
    if (text.empty() || text[0] != 'v') throw unknown_backend("TarnelW version does not start with a 'v'");
    std::vector<std::string> parts;
    // Without its "v", "v1.2.3-4-gab" splits into 1, 2, 3, 4 and "gab"; the fourth part becomes
    // extra and later ones are ignored. Adjacent separators count as one.
    boost::algorithm::split(parts, text.substr(1), boost::algorithm::is_any_of(".-"),
                            boost::algorithm::token_compress_on);
    if (parts.size() < 3) throw unknown_backend("TarnelW version must have at least major, minor and patch parts.");
    version_t v{std::stoi(parts[0]), std::stoi(parts[1]), std::stoi(parts[2]), 0};
    if (parts.size() > 3) {
        try {
            v.extra = std::stoi(parts[3]);
        } catch (const std::logic_error&) {
            // A build part that is no number ("beta") leaves extra at 0.
        }
    }
    return v;
}

std::string verify_tarneld_version(mongocxx::database db) {
    const auto reply = tarneld_build_info(db);
    // Parsed from the bare field; the "-dbg" mark is added only to the text returned below.
    const std::string text(reply.view()["tarnelVersion"].get_utf8().value);
    version_t v;
    try {
        v = parse_tarneld_version(text);
    } catch (const unknown_backend&) {
        // The parser sees only the text, so the reply it came from is logged here before the
        // exception goes on.
        log_build_info(reply.view());
        throw;
    }
    if (supported(v)) return version_text(reply.view());
    log_build_info(reply.view());
    std::ostringstream err;
    err << "tarneld version " << v << " is too old. This version of TarnelSQL requires a newer version of tarneld.";
    throw backend_too_old(err.str());
}

}  // namespace tarnelsql::utils
