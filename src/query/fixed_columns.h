#pragma once
// Column lists of answers whose columns the parsed statement does not carry: SHOW PROCESSLIST,
// and the mysql schema's user table, which `SELECT *` lists although it is never read.
#include <string>
#include <vector>

namespace tarnelsql::query {

const std::vector<std::string>& processlist_columns();
const std::vector<std::string>& mysql_user_columns();

}  // namespace tarnelsql::query
