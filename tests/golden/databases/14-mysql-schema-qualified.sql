-- A mysql-schema column qualified by its database and table
SELECT mysql.user.User FROM mysql.user
