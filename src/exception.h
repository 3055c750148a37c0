#pragma once
// The errors a translator user or a gateway client sees: a MySQL error number, a
// five-character SQLSTATE and a message, the three values of a MySQL error packet.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "bsoncxx/types.h"

namespace tarnelsql {

class exception : public std::exception {
public:
    exception(int32_t code, const std::string& state);

    const char* what() const noexcept override { return _what.c_str(); }
    int32_t code() const { return _code; }
    std::string state() const { return _state; }
    // "ERROR <code> (<state>): <message>"
    std::string to_string() const;

protected:
    std::string _what;

private:
    int32_t _code;
    std::string _state;
};

class collection_not_found : public exception {
public:
    explicit collection_not_found(std::string_view collection);
};

class operator_not_implemented : public exception {
public:
    operator_not_implemented(std::string_view expression, std::string_view msg);
};

class unknown_column : public exception {
public:
    unknown_column(std::string column, std::string clause);
    unknown_column(const std::string& db, const std::string& collection, const std::string& column);
};

class out_of_range : public exception {
public:
    out_of_range(std::string name, std::string value, std::string msg);
};

class unknown_command : public exception {
public:
    explicit unknown_command(std::string cmd);
};

class auth_not_implemented : public exception {
public:
    explicit auth_not_implemented(std::string name);
};

class access_denied : public exception {
public:
    access_denied(std::string username, bool password);
};

class packets_out_of_order : public exception {
public:
    packets_out_of_order();
};

class hash_not_allowed : public exception {
public:
    hash_not_allowed();
};

class user_already_exists : public exception {
public:
    user_already_exists();
};

class backend_error : public exception {
public:
    backend_error(std::string cmd, std::string errmsg);
};

class no_permission_to_create_user : public exception {
public:
    no_permission_to_create_user();
};

class parse_error : public exception {
public:
    explicit parse_error(std::string sql);
};

class unknown_table : public exception {
public:
    explicit unknown_table(std::string table);
};

// MySQL's answers about the current database.
class no_database_selected : public exception {
public:
    no_database_selected();
};

class unknown_database : public exception {
public:
    explicit unknown_database(const std::string& db);
};

class incorrect_database_name : public exception {
public:
    explicit incorrect_database_name(const std::string& db);
};

// MySQL's answer for a name that is no system variable: the engine's message names it.
class unknown_system_variable : public exception {
public:
    explicit unknown_system_variable(std::string message);
};

class not_supported : public exception {
public:
    explicit not_supported(std::string what);
};

// A construct the pipelines cannot carry, refused with a message that stands on its own (no
// "not supported yet" tail).
class cannot_translate : public exception {
public:
    explicit cannot_translate(std::string message);
};

class missing_match_in_join : public exception {
public:
    explicit missing_match_in_join(std::string table);
};

class ambiguous_column : public exception {
public:
    ambiguous_column(std::string column, std::string clause);
};

class unknown_backend : public exception {
public:
    explicit unknown_backend(std::string what);
};

class backend_too_old : public exception {
public:
    explicit backend_too_old(std::string err);
};

class syntax_error : public exception {
public:
    explicit syntax_error(std::string what);
};

class column_type_not_supported : public exception {
public:
    explicit column_type_not_supported(bsoncxx::type btype);
    // The same, naming the result column of that type.
    column_type_not_supported(bsoncxx::type btype, const std::string& column);
};

class cannot_parse_date : public exception {
public:
    explicit cannot_parse_date(std::string date);
};

// MySQL's own error for the members of a UNION that select unequal numbers of columns.
class different_column_count : public exception {
public:
    different_column_count();
};

// MySQL's own error for a statement that holds nothing but blanks and comments.
class empty_query : public exception {
public:
    empty_query();
};

// MySQL's own error for GROUP BY on a select-list item that is an aggregate.
class wrong_group_field : public exception {
public:
    explicit wrong_group_field(const std::string& name);
};

// MySQL's own error for an aggregate written where no aggregate may stand (GROUP BY COUNT(*)).
class invalid_group_function : public exception {
public:
    invalid_group_function();
};

// MariaDB's own error for a window definition it refuses (code and message are its own).
class window_form_error : public exception {
public:
    window_form_error(int32_t code, std::string message);
};

// MariaDB's own error for a conversion its strict mode fails in a statement that writes rows
// (code, state and message are the engine's).
class strict_conversion_error : public exception {
public:
    strict_conversion_error(int32_t code, const std::string& state, std::string message);
};

// MySQL's own error for two tables of one FROM under the same name.
class nonunique_table : public exception {
public:
    explicit nonunique_table(const std::string& alias);
};

// MySQL's own error for an INSERT whose values are not one per target column.
class column_count_mismatch : public exception {
public:
    column_count_mismatch();
};

}  // namespace tarnelsql
