-- A member reading the mysql schema would read the metadata collection's rows: refused
SELECT name FROM customers UNION SELECT user FROM mysql.user
