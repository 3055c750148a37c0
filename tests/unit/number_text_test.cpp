#include "utils/number_text.h"

#include <gtest/gtest.h>

namespace {

struct exact_case {
    double number;
    unsigned decimals;
    const char* text;
};

// A DECIMAL's text rounds the number the double stands for half away from zero, where the
// binary value of the double may lie just below the half (0.01875) or on it (0.03125).
TEST(number_text, an_exact_number_rounds_its_decimal_digits_half_away_from_zero) {
    const exact_case cases[] = {
        {0.03125, 4, "0.0313"},         {-0.03125, 4, "-0.0313"}, {0.01875, 4, "0.0188"},  {3.0 / 7, 4, "0.4286"},
        {-1.0, 4, "-1.0000"},           {0.99995, 4, "1.0000"},   {-0.00004, 4, "0.0000"}, {2.5, 0, "3"},
        {1234567.125, 2, "1234567.13"}, {0.0, 2, "0.00"},         {1e-7, 6, "0.000000"},   {12.5, 1, "12.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarnelsql::utils::exact_text(c.number, c.decimals), c.text) << c.number << " to " << c.decimals;
}

}  // namespace
