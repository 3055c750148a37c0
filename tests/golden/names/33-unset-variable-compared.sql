-- An unset user variable is NULL: compared with =, it is refused as = NULL is (MySQL: no row).
SELECT id FROM sales WHERE quantity = @nosuch
