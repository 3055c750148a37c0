/*
 * Checks how passwords are hidden in SQL text before it is logged, driven by one table of
 * statements and their expected log texts. Both tests walk that table: the first compares the
 * masked text, the second works out its expected answer from whether the two texts of a row
 * differ. One new row therefore tests both functions, and a row with equal texts says that the
 * statement holds no password. Rows of that second kind matter as much as the others, since they
 * keep the masking from spreading to ordinary columns and variables.
 */
#include "utils/secret_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two texts are compared whole, so letter case, line breaks, comments and everything after the
// hidden value have to come through unchanged.
struct mask_case {
    const char* sql;
    // Equal to `sql` when there is nothing to hide; the second test reads that equality as "no
    // password".
    const char* logged;
};

// The mask is eight asterisks whatever the length of the value: 'x1' and a long stored hash give
// the same text, so the log does not show the length. Quotes and prefixes such as _utf8mb4, X or
// 0x stay, and a closing quote appears only if the statement had one: 'secret without its end
// becomes '********. The words before a value decide: SET PASSWORD = 'x' is masked, while WHERE
// password = 'x' and SET @password = 'x' are not.
const mask_case cases[] = {
    {"SELECT 1", "SELECT 1"},
    {"", ""},
    {"CREATE USER bob IDENTIFIED BY 'secret'", "CREATE USER bob IDENTIFIED BY '********'"},
    {"create user bob identified by \"secret\"", "create user bob identified by \"********\""},
    {"ALTER USER bob IDENTIFIED\n  BY /* c */ 'secret' ACCOUNT LOCK",
     "ALTER USER bob IDENTIFIED\n  BY /* c */ '********' ACCOUNT LOCK"},
    {"GRANT ALL ON *.* TO bob IDENTIFIED BY PASSWORD '*94BDCEBE19083CE2A1F959FD02F964C7AF4CFC29'",
     "GRANT ALL ON *.* TO bob IDENTIFIED BY PASSWORD '********'"},
    {"SET PASSWORD FOR bob = PASSWORD('secret')", "SET PASSWORD FOR bob = PASSWORD('********')"},
    {"SET PASSWORD = password ( 'secret' )", "SET PASSWORD = password ( '********' )"},
    // Any case, the second letter too.
    {"create user bob iDentified By 'secret'", "create user bob iDentified By '********'"},
    {"SET PASSWORD = pAssword('secret')", "SET PASSWORD = pAssword('********')"},
    {"CREATE USER bob IDENTIFIED VIA mysql_native_password USING PASSWORD('secret')",
     "CREATE USER bob IDENTIFIED VIA mysql_native_password USING PASSWORD('********')"},
    {"CREATE USER bob IDENTIFIED WITH mysql_native_password BY 'secret'",
     "CREATE USER bob IDENTIFIED WITH mysql_native_password BY '********'"},
    {"SELECT OLD_PASSWORD('secret')", "SELECT OLD_PASSWORD('********')"},
    // A plugin's AS or USING text is a stored hash or a password.
    {"CREATE USER u IDENTIFIED WITH mysql_native_password AS '*94BDCEBE19083CE2A1F959FD02F964C7AF4CFC29'",
     "CREATE USER u IDENTIFIED WITH mysql_native_password AS '********'"},
    {"CREATE USER u IDENTIFIED VIA mysql_native_password USING '*94BDCEBE19083CE2A1F959FD02F964C7AF4CFC29'",
     "CREATE USER u IDENTIFIED VIA mysql_native_password USING '********'"},
    {"ALTER USER u identified via `ed25519` as \"hash\" ACCOUNT LOCK",
     "ALTER USER u identified via `ed25519` as \"********\" ACCOUNT LOCK"},
    {"CREATE USER u IDENTIFIED WITH 'mysql_native_password' USING _utf8mb4'x'",
     "CREATE USER u IDENTIFIED WITH 'mysql_native_password' USING _utf8mb4'********'"},
    // Without a plugin AS is no password clause.
    {"SELECT 1 IDENTIFIED AS 'x'", "SELECT 1 IDENTIFIED AS 'x'"},
    // Quotes inside the value, escaped either way.
    {"CREATE USER a IDENTIFIED BY 'it''s \\' secret' x", "CREATE USER a IDENTIFIED BY '********' x"},
    {"CREATE USER a IDENTIFIED BY _utf8mb4'secret'", "CREATE USER a IDENTIFIED BY _utf8mb4'********'"},
    // Several in one statement.
    {"CREATE USER a IDENTIFIED BY 'x1', b IDENTIFIED BY 'x2'",
     "CREATE USER a IDENTIFIED BY '********', b IDENTIFIED BY '********'"},
    // Statements that do not parse are masked as well, an unterminated value to the end.
    {"CREATE USER IDENTIFIED BY 'secret' garbage (", "CREATE USER IDENTIFIED BY '********' garbage ("},
    {"CREATE USER a IDENTIFIED BY 'secret", "CREATE USER a IDENTIFIED BY '********"},
    {"SET PASSWORD = PASSWORD('secret", "SET PASSWORD = PASSWORD('********"},
    // Nothing to hide.
    {"CREATE USER a IDENTIFIED BY", "CREATE USER a IDENTIFIED BY"},
    {"SELECT password FROM users WHERE password = 'x'", "SELECT password FROM users WHERE password = 'x'"},
    {"SELECT unidentified BY 'x'", "SELECT unidentified BY 'x'"},
    {"SELECT passwords('x')", "SELECT passwords('x')"},
    // SET PASSWORD with a plain literal, for another user or the current one.
    {"SET PASSWORD FOR 'u1'@'%' = 'Hunter2xyz'", "SET PASSWORD FOR 'u1'@'%' = '********'"},
    {"set password for `u1` = \"Hunter2xyz\"", "set password for `u1` = \"********\""},
    {"SET PASSWORD = 'Hunter2xyz'", "SET PASSWORD = '********'"},
    {"SET PASSWORD='Hunter2xyz'", "SET PASSWORD='********'"},
    // Literals that are not plain quoted texts: hexadecimal, bit, back-quoted, bare.
    {"CREATE USER a IDENTIFIED BY X'48756e746572'", "CREATE USER a IDENTIFIED BY X'********'"},
    {"CREATE USER a IDENTIFIED BY 0x48756e746572", "CREATE USER a IDENTIFIED BY 0x********"},
    {"CREATE USER a IDENTIFIED BY b'0101'", "CREATE USER a IDENTIFIED BY b'********'"},
    {"CREATE USER a IDENTIFIED BY `Hunter2`", "CREATE USER a IDENTIFIED BY `********`"},
    {"CREATE USER a IDENTIFIED BY Hunter2 x", "CREATE USER a IDENTIFIED BY ******** x"},
    {"SET PASSWORD = 0x48756e746572", "SET PASSWORD = 0x********"},
    // Replication and federated-server passwords.
    {"CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD = 'Hunter2xyz'",
     "CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD = '********'"},
    {"change master to master_password='Hunter2xyz', master_user='r'",
     "change master to master_password='********', master_user='r'"},
    {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'r', PASSWORD 'Hunter2xyz', HOST 'h')",
     "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'r', PASSWORD '********', HOST 'h')"},
    {"ALTER SERVER s OPTIONS (password \"Hunter2xyz\")", "ALTER SERVER s OPTIONS (password \"********\")"},
    // A column or variable named like a clause is no secret.
    {"SELECT master_password FROM t", "SELECT master_password FROM t"},
    {"SELECT a FROM t WHERE password = 'x' OR master_password IS NULL",
     "SELECT a FROM t WHERE password = 'x' OR master_password IS NULL"},
    {"SET @password = 'x'", "SET @password = 'x'"},
};

TEST(password_mask, hides_password_values) {
    for (const auto& c : cases) {
        // EXPECT rather than ASSERT lets the loop go on after a failing row, and the statement
        // printed with it tells which row it was.
        EXPECT_EQ(tarnelsql::utils::mask_passwords(c.sql), c.logged) << c.sql;
    }
}

// There is no separate column for the expected answer. A row whose password is itself eight
// asterisks would have equal texts and so expect false, so such a value does not fit this table.
TEST(password_mask, tells_statements_that_hold_a_password) {
    for (const auto& c : cases) {
        // The std::string makes != compare characters; between two const char* it would compare
        // addresses. "SELECT 1" in both columns gives false, 'secret' against '********' gives
        // true.
        EXPECT_EQ(tarnelsql::utils::holds_password(c.sql), std::string(c.sql) != c.logged) << c.sql;
    }
}

}  // namespace
