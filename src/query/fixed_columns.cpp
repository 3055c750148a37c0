/*
 * Holds two constant lists of column names and hands each out by reference. Both work alike: the
 * vector is a function-local static, built at the first call and shared by all later ones, and C++
 * makes that first construction run once even when several threads arrive together. Callers get
 * the names in the order written here, so moving an entry changes what they see.
 */
#include "query/fixed_columns.h"

namespace tarnelsql::query {

// Nine names, with letter case kept as written: "Id" is capitalized but "db" is not, so a caller
// that compares names exactly must spell them the same way. The reference stays valid until static
// objects are destroyed at program exit, so it can be held without a copy during normal running.
const std::vector<std::string>& processlist_columns() {
    static const std::vector<std::string> columns = {"Id",   "User",  "Host", "db",      "Command",
                                                     "Time", "State", "Info", "Progress"};
    return columns;
}

// Forty-seven names: three for the account and its password, thirty ending in _priv, then fourteen
// for connection security, limits, authentication, roles and the statement time. When editing,
// keep the comma after each entry: C++ joins adjacent string literals, so "Host" "User" would
// compile as the single name "HostUser" and leave the list one short, with the later names shifted
// by one place.
const std::vector<std::string>& mysql_user_columns() {
    // As MariaDB 10.11 lists them.
    static const std::vector<std::string> columns = {"Host",
                                                     "User",
                                                     "Password",
                                                     "Select_priv",
                                                     "Insert_priv",
                                                     "Update_priv",
                                                     "Delete_priv",
                                                     "Create_priv",
                                                     "Drop_priv",
                                                     "Reload_priv",
                                                     "Shutdown_priv",
                                                     "Process_priv",
                                                     "File_priv",
                                                     "Grant_priv",
                                                     "References_priv",
                                                     "Index_priv",
                                                     "Alter_priv",
                                                     "Show_db_priv",
                                                     "Super_priv",
                                                     "Create_tmp_table_priv",
                                                     "Lock_tables_priv",
                                                     "Execute_priv",
                                                     "Repl_slave_priv",
                                                     "Repl_client_priv",
                                                     "Create_view_priv",
                                                     "Show_view_priv",
                                                     "Create_routine_priv",
                                                     "Alter_routine_priv",
                                                     "Create_user_priv",
                                                     "Event_priv",
                                                     "Trigger_priv",
                                                     "Create_tablespace_priv",
                                                     "Delete_history_priv",
                                                     "ssl_type",
                                                     "ssl_cipher",
                                                     "x509_issuer",
                                                     "x509_subject",
                                                     "max_questions",
                                                     "max_updates",
                                                     "max_connections",
                                                     "max_user_connections",
                                                     "plugin",
                                                     "authentication_string",
                                                     "password_expired",
                                                     "is_role",
                                                     "default_role",
                                                     "max_statement_time"};
    return columns;
}

}  // namespace tarnelsql::query
