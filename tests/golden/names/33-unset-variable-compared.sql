-- An unset user variable is NULL: compared with =, it keeps no row, as in MySQL.
SELECT id FROM sales WHERE quantity = @nosuch
