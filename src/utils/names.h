#pragma once
// The names a pipeline writes as keys, "$" paths or collection names: what the backend
// cannot hold, or would read as something else, is refused with not_supported.
#include <string_view>

namespace tarnelsql::utils {

// A name the result or the pipeline shows (a select-list alias too) must be well-formed UTF-8:
// the engine lets encoded surrogates pass.
void check_utf8(std::string_view name);

// One part of a name: not empty, no NUL, no leading "$" (an operator or a system variable
// such as $where or $ROOT), well-formed UTF-8.
void check_name(std::string_view word);

// check_name for each dotted part of a key or path.
void check_path(std::string_view path);

// A table's name as the printed "db.<name>.aggregate" and the backend read it: check_path,
// and no line break.
void check_table_name(std::string_view name);

}  // namespace tarnelsql::utils
