-- * over a join of mysql-schema tables would name the user table's columns only: refused
SELECT * FROM mysql.user u JOIN mysql.db d ON u.User = d.User
