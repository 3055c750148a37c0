#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/date_format.h"

namespace tarnelsql::utils {
namespace {

TEST(date_to_mongo, translates_specifiers) {
    struct format_case {
        std::string mysql;
        std::string server;
    };
    const std::vector<format_case> cases = {
        {"%Y-%m-%d %h:%i:%s %p", "%Y-%m-%d %H:%M:%S "},
        {"%T.%f", "%H:%M:%S.%L"},
        {"%W, %M %e, %Y", "%C, %m %d, %Y"},
        {"%i", "%M"},  // the "%M" it becomes is not translated again
        {"%j %U %Z", "%j %U %Z"},
        {"%%", "%%"},
        {R"(\%Y)", R"(\%Y)"},
        {"", ""},
        {"%", "%"},
        {"no specifiers", "no specifiers"},
        {"%a %b %c %D", "%w %m %m %d"},
        {"%I %k %l %r", "%H %H %H %H:%M:%S"},
        {"%u %V %v %w", "%U %U %U %C"},
        {"[%X%x]", "[]"},
        {"%y", "%Y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(date_to_mongo(c.mysql), c.server) << "format: " << c.mysql;
    }
}

}  // namespace
}  // namespace tarnelsql::utils
