#pragma once
// One column of a text result set, described from the BSON type of its values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bsoncxx/types.h"

namespace tarnelsql {
namespace response {

struct column_definition {
    // Sent as both name and org_name.
    std::string name;
    // The field of each row document that holds the column's value; never sent.
    std::string projected_name;
    uint16_t charset = 0;
    uint32_t length = 0;
    uint8_t type = 0;
    uint16_t flags = 0;
    uint8_t decimals = 0;
    bsoncxx::type btype = bsoncxx::type::k_null;
    // Sent as both table and org_table.
    std::string table_name;
    std::string db;
    // The digits of a second every date of the column shows (MySQL's DATETIME(n)); none: a
    // date shows its milliseconds where they are not zero. Never sent.
    std::optional<unsigned> second_digits;
};

using columns_t = std::vector<column_definition>;

// The column for values of `btype`: MySQL type, length, charset, flags and decimals.
// Documents and arrays have no column type: column_type_not_supported.
column_definition describe_column(const std::string& display_name, const std::string& projected_name,
                                  bsoncxx::type btype, const std::string& table_name, const std::string& db);

// MySQL's DECIMAL(precision, scale): its numbers are sent with `scale` decimals.
void show_as_decimal(column_definition& col, unsigned precision, unsigned scale);
// A DOUBLE shown with `decimals` decimals (ROUND(x, 2) of a double): MySQL writes it so.
void show_with_decimals(column_definition& col, unsigned decimals);
// MySQL's DATE: its dates are sent as their day.
void show_as_date(column_definition& col);
bool shows_days(const column_definition& col);
// Whether the column is a DECIMAL: its numbers are exact, and round as decimals.
bool shows_decimal(const column_definition& col);
// MySQL's DATETIME(digits): its dates are sent with `digits` digits of a second.
void show_as_datetime(column_definition& col, unsigned digits);
// The decimals a column's numbers are sent with; none for a column without a fixed scale.
std::optional<unsigned> fixed_scale(const column_definition& col);

}  // namespace response
}  // namespace tarnelsql
