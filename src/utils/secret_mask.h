#pragma once

namespace tarnelsql::utils {

// Stands in for every secret that a log line, an error message or an answer does not show.
inline constexpr const char secret_mask[] = "********";

}  // namespace tarnelsql::utils
