#pragma once
// The star schema both sides load: sales with customers, products and stores (and two empty
// tables, orders and scratch), the same rows given to the stand-in as documents and to
// MariaDB as tables. Rows are made from a fixed seed, so every run loads the same data.
#include <cstdint>
#include <string>
#include <vector>

namespace differential {

struct cell {
    enum class kind { missing, null, integer, real, text, date, boolean };
    kind _kind = kind::missing;
    std::int64_t _integer = 0;  // also a date's milliseconds since 1970 and a boolean's 0/1
    double _real = 0;
    std::string _text;
};

struct column_def {
    std::string _name;  // as the catalogue writes it ("payment.method")
    int _raw_type;      // the catalogue's BSON type code
    std::string _sql_type;
};

struct table_def {
    std::string _name;
    std::vector<column_def> _columns;
    std::vector<std::vector<cell>> _rows;
    std::int64_t _catalogue_rows;  // what the catalogue says, which orders the tables of a join
};

std::vector<table_def> star_fixture();

// The stand-in's starting state: the documents of database "test" and the information-schema
// documents the gateway reads its catalogue from.
std::string standin_json(const std::vector<table_def>& tables);
// The same catalogue as a schema file for the translator.
std::string schema_json(const std::vector<table_def>& tables);
// CREATE TABLE and INSERT statements for MariaDB, in the current database; `text_collation`
// is given to every text column.
std::vector<std::string> mariadb_script(const std::vector<table_def>& tables, const std::string& text_collation);

}  // namespace differential
