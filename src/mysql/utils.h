#pragma once
// Texts the gateway shows for engine variables and for catalogue column types.
#include <optional>
#include <string>

#include "bsoncxx/types.h"

class THD;
struct st_mysql_show_var;

namespace tarnelsql::mysql::utils {

// The value text of one engine variable as the thread context `thd` sees it at session
// scope; nothing for a variable whose kind has no text (an array of variables, a value the
// engine computes).
std::optional<std::string> get_var_value(THD* thd, const st_mysql_show_var* var);

// The column type text of SHOW CREATE TABLE for a BSON type; "UNKNOWN" for documents,
// arrays and the other types without a column type.
std::string to_mysql_type(bsoncxx::type t);

}  // namespace tarnelsql::mysql::utils
