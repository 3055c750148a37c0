#pragma once
// The numbers MySQL reads as the digits of a date: YYYYMMDD or YYYYMMDDhhmmss, two-digit years
// by the 70 rule (YYMMDD, YYMMDDhhmmss). A number between two forms is no date.
#include <cstdint>

namespace tarnelsql::stage {

struct number_date_form {
    std::int64_t below;  // numbers below this one are no date
    std::int64_t last;   // the last number of the form
    std::int64_t factor;
    std::int64_t offset;  // the fourteen digits YYYYMMDDhhmmss = (n + offset) * factor
};

inline constexpr number_date_form number_date_forms[] = {
    {101, 691231, 1000000, 20000000},
    {700101, 991231, 1000000, 19000000},
    {10000101, 99991231, 1000000, 0},
    {101000000, 691231235959, 1, 20000000000000},
    {700101000000, 991231235959, 1, 19000000000000},
    {10000101000000, 99991231235959, 1, 0},
};

}  // namespace tarnelsql::stage
