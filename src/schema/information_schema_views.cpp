// The information schema's views as MySQL lists their columns: `*` over them expands to these,
// and a column named in any letter case reads the field of MySQL's spelling. The backend's
// documents carry these fields (and fields of its own, which stay readable by their names).
#include <string_view>
#include <utility>
#include <vector>

#include "schema/schema.h"

namespace tarnelsql {
namespace schema {

namespace {

struct view {
    const char* name;
    std::vector<const char*> columns;
};

const std::vector<view>& views() {
    static const std::vector<view> all = {
        {"schemata",
         {"CATALOG_NAME", "SCHEMA_NAME", "DEFAULT_CHARACTER_SET_NAME", "DEFAULT_COLLATION_NAME", "SQL_PATH",
          "SCHEMA_COMMENT"}},
        {"tables",
         {"TABLE_CATALOG", "TABLE_SCHEMA",   "TABLE_NAME",     "TABLE_TYPE",       "ENGINE",          "VERSION",
          "ROW_FORMAT",    "TABLE_ROWS",     "AVG_ROW_LENGTH", "DATA_LENGTH",      "MAX_DATA_LENGTH", "INDEX_LENGTH",
          "DATA_FREE",     "AUTO_INCREMENT", "CREATE_TIME",    "UPDATE_TIME",      "CHECK_TIME",      "TABLE_COLLATION",
          "CHECKSUM",      "CREATE_OPTIONS", "TABLE_COMMENT",  "MAX_INDEX_LENGTH", "TEMPORARY"}},
        {"columns",
         {"TABLE_CATALOG",
          "TABLE_SCHEMA",
          "TABLE_NAME",
          "COLUMN_NAME",
          "ORDINAL_POSITION",
          "COLUMN_DEFAULT",
          "IS_NULLABLE",
          "DATA_TYPE",
          "CHARACTER_MAXIMUM_LENGTH",
          "CHARACTER_OCTET_LENGTH",
          "NUMERIC_PRECISION",
          "NUMERIC_SCALE",
          "DATETIME_PRECISION",
          "CHARACTER_SET_NAME",
          "COLLATION_NAME",
          "COLUMN_TYPE",
          "COLUMN_KEY",
          "EXTRA",
          "PRIVILEGES",
          "COLUMN_COMMENT",
          "IS_GENERATED",
          "GENERATION_EXPRESSION"}},
    };
    return all;
}

// Every column as a text: a text column takes whatever value the backend's document holds.
class view_catalogue : public schema {
public:
    view_catalogue() {
        for (const view& v : views()) {
            for (const char* column : v.columns)
                add_column("information_schema", v.name, column, bsoncxx::type::k_utf8);
        }
    }
};

}  // namespace

const char* information_schema_constant(const query::collection& c, std::string_view column) {
    // The backend holds tables only: every table it lists is a base table.
    if (c.db == "information_schema" && c.name == "tables" && column == "TABLE_TYPE") return "BASE TABLE";
    return nullptr;
}

const schema& schema::information_schema_views() {
    static const view_catalogue catalogue;
    return catalogue;
}

}  // namespace schema
}  // namespace tarnelsql
