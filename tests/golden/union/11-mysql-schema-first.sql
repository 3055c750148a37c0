-- A first member reading the mysql schema is refused as well
SELECT user FROM mysql.user UNION SELECT name FROM customers
