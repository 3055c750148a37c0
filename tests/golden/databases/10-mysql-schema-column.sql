-- A named column of a mysql-schema table, as before
SELECT User FROM mysql.user
