#pragma once
// Secrets in backend commands and replies: the password digest "pwd", the login proof
// "key", stored "credentials" and the MySQL hash "customData.mysql_hash". Whatever shows a
// command or reply in a log line or an error message shows a masked copy.
#include "bsoncxx/document.h"
#include "utils/secret_mask.h"

namespace tarnelsql::utils {

// A copy of `doc` in which the value of every member "pwd", "key" or "credentials", and of
// every "mysql_hash" anywhere below a member "customData" (arrays included), at any depth,
// is the mask text.
bsoncxx::document::value masked(bsoncxx::document::view doc);

}  // namespace tarnelsql::utils
