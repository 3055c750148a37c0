#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/date_format.h"

namespace tarnelsql::utils {
namespace {

// Server text as [text], computed specifiers as {letter}.
std::string shown(const std::vector<date_format_run>& runs) {
    std::string out;
    for (const auto& run : runs) out += run.computed ? "{" + run.text + "}" : "[" + run.text + "]";
    return out;
}

TEST(date_format_runs, splits_server_text_from_computed_specifiers) {
    struct format_case {
        std::string mysql;
        std::string runs;
    };
    const std::vector<format_case> cases = {
        {"%Y-%m-%d", "[%Y-%m-%d]"},
        {"%Y-%m-%d %H:%i:%s", "[%Y-%m-%d %H:%M:%S]"},
        {"%T.%f", "[%H:%M:%S.%L000]"},
        {"%j %U %v %x", "[%j %U %V %G]"},
        // Names, the 12-hour clock, unpadded numbers and the two-digit year are computed.
        {"%y-%b-%a %h%p", "{y}[-]{b}[-]{a}[ ]{h}{p}"},
        {"%W, %M %D, %Y", "{W}[, ]{M}[ ]{D}[, %Y]"},
        {"%I %l %k %c %e %w", "{h}[ ]{l}[ ]{k}[ ]{c}[ ]{e}[ ]{w}"},
        {"%r", "{h}[:%M:%S ]{p}"},
        {"%u %V %X", "{u}[ ]{V}[ ]{X}"},
        // MySQL's rules for the rest: '%' before another character is that character.
        {"%%", "[%%]"},
        {"100%% %Q", "[100%% Q]"},
        {"%", "[%%]"},
        {"a%", "[a%%]"},
        {R"(\%Y)", R"([\%Y])"},
        {"", "[]"},
        {"no specifiers", "[no specifiers]"},
        {"$amount", "[$amount]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(date_format_runs(c.mysql)), c.runs) << "format: " << c.mysql;
    }
}

}  // namespace
}  // namespace tarnelsql::utils
