-- A mysql-schema table read under its alias, in every clause, as under its own name
SELECT u.User, u.Host FROM mysql.user AS u WHERE u.Host <> '' ORDER BY u.User
