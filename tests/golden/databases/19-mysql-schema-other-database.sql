-- A column qualified by another database than the mysql-schema table's: unknown column
SELECT test.user.User FROM mysql.user
