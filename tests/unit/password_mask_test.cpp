#include "utils/password_mask.h"

#include <gtest/gtest.h>

namespace {

struct mask_case {
    const char* sql;
    const char* logged;
};

const mask_case cases[] = {
    {"SELECT 1", "SELECT 1"},
    {"", ""},
    {"CREATE USER bob IDENTIFIED BY 'secret'", "CREATE USER bob IDENTIFIED BY '<masked>'"},
    {"create user bob identified by \"secret\"", "create user bob identified by \"<masked>\""},
    {"ALTER USER bob IDENTIFIED\n  BY /* c */ 'secret' ACCOUNT LOCK",
     "ALTER USER bob IDENTIFIED\n  BY /* c */ '<masked>' ACCOUNT LOCK"},
    {"GRANT ALL ON *.* TO bob IDENTIFIED BY PASSWORD '*94BDCEBE19083CE2A1F959FD02F964C7AF4CFC29'",
     "GRANT ALL ON *.* TO bob IDENTIFIED BY PASSWORD '<masked>'"},
    {"SET PASSWORD FOR bob = PASSWORD('secret')", "SET PASSWORD FOR bob = PASSWORD('<masked>')"},
    {"SET PASSWORD = password ( 'secret' )", "SET PASSWORD = password ( '<masked>' )"},
    {"CREATE USER bob IDENTIFIED VIA mysql_native_password USING PASSWORD('secret')",
     "CREATE USER bob IDENTIFIED VIA mysql_native_password USING PASSWORD('<masked>')"},
    {"CREATE USER bob IDENTIFIED WITH mysql_native_password BY 'secret'",
     "CREATE USER bob IDENTIFIED WITH mysql_native_password BY '<masked>'"},
    {"SELECT OLD_PASSWORD('secret')", "SELECT OLD_PASSWORD('<masked>')"},
    // Quotes inside the value, escaped either way.
    {"CREATE USER a IDENTIFIED BY 'it''s \\' secret' x", "CREATE USER a IDENTIFIED BY '<masked>' x"},
    {"CREATE USER a IDENTIFIED BY _utf8mb4'secret'", "CREATE USER a IDENTIFIED BY _utf8mb4'<masked>'"},
    // Several in one statement.
    {"CREATE USER a IDENTIFIED BY 'x1', b IDENTIFIED BY 'x2'",
     "CREATE USER a IDENTIFIED BY '<masked>', b IDENTIFIED BY '<masked>'"},
    // Statements that do not parse are masked as well, an unterminated value to the end.
    {"CREATE USER IDENTIFIED BY 'secret' garbage (", "CREATE USER IDENTIFIED BY '<masked>' garbage ("},
    {"CREATE USER a IDENTIFIED BY 'secret", "CREATE USER a IDENTIFIED BY '<masked>"},
    {"SET PASSWORD = PASSWORD('secret", "SET PASSWORD = PASSWORD('<masked>"},
    // Nothing to hide.
    {"CREATE USER a IDENTIFIED BY", "CREATE USER a IDENTIFIED BY"},
    {"SELECT password FROM users WHERE password = 'x'", "SELECT password FROM users WHERE password = 'x'"},
    {"SELECT unidentified BY 'x'", "SELECT unidentified BY 'x'"},
    {"SELECT passwords('x')", "SELECT passwords('x')"},
};

TEST(password_mask, hides_password_values) {
    for (const auto& c : cases) {
        EXPECT_EQ(tarnelsql::utils::mask_passwords(c.sql), c.logged) << c.sql;
    }
}

}  // namespace
