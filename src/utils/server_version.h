#pragma once
// The backend's "buildInfo": is it TarnelW, which version, is that version supported.
#include <string>

#include "mongocxx/database.h"
#include "tarneld_version.h"

namespace tarnelsql::utils {

// "tarnelVersion" as the server reports it, with "-dbg" when its "debug" is true.
std::string tarneld_version_string(mongocxx::database db);

// The server's version text (as tarneld_version_string gives it) when it lies in a
// supported range; otherwise throws unknown_backend (no TarnelW, or an unreadable version)
// or backend_too_old.
std::string verify_tarneld_version(mongocxx::database db);

// The number in a version text "v1.4.0-3934": split at '.' and '-' (runs of them count as
// one); a fourth part that is no number gives extra 0. Throws unknown_backend without the
// 'v' or with fewer than three parts, and the "stoi" conversion errors for a major, minor
// or patch part that is no number.
version_t parse_tarneld_version(const std::string& text);

}  // namespace tarnelsql::utils
