#pragma once
// Reading a whole file that a person names (configuration, schema), bounded in size, so that
// a directory or a device such as /dev/zero gives an error instead of an endless read.
#include <cstddef>
#include <string>

namespace tarnelsql::utils {

// The contents of `path`. Throws std::runtime_error whose message is the reason (the system's
// text, such as "No such file or directory" or "Is a directory", or "larger than N bytes")
// when the file cannot be opened or read, is a directory, or holds more than `limit` bytes.
std::string file_text(const std::string& path, std::size_t limit);

}  // namespace tarnelsql::utils
