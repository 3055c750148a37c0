/*
 * Maps BSON types to SQL column type texts through one constant table, with a fixed text for types
 * the table lacks.
 */
#include "mysql/utils.h"

#include <map>

namespace tarnelsql::mysql::utils {

namespace {

// An ObjectId takes 24 characters as hexadecimal text; a BSON timestamp is 64 bits wide, hence
// bigint.
const std::map<bsoncxx::type, std::string> type_map = {
    {bsoncxx::type::k_double, "double"},   {bsoncxx::type::k_utf8, "varchar(65535)"},
    {bsoncxx::type::k_binary, "blob"},     {bsoncxx::type::k_oid, "varchar(24)"},
    {bsoncxx::type::k_bool, "bool"},       {bsoncxx::type::k_date, "datetime"},
    {bsoncxx::type::k_null, "tinytext"},   {bsoncxx::type::k_regex, "mediumtext"},
    {bsoncxx::type::k_code, "mediumtext"}, {bsoncxx::type::k_symbol, "mediumtext"},
    {bsoncxx::type::k_int32, "int"},       {bsoncxx::type::k_timestamp, "bigint"},
    {bsoncxx::type::k_int64, "bigint"},
};

}  // namespace

std::string to_mysql_type(bsoncxx::type t) {
    const auto found = type_map.find(t);
    return found == type_map.end() ? "UNKNOWN" : found->second;
}

}  // namespace tarnelsql::mysql::utils
