-- An outer join of mysql-schema tables has no reading over the one collection: refused
SELECT u.User FROM mysql.user u LEFT JOIN mysql.db d ON u.User = d.User
