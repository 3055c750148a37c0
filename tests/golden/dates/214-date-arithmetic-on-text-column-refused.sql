-- date arithmetic on a text column is refused: MySQL answers a text whose form follows each value
SELECT DATE_ADD(c.name, INTERVAL 1 MONTH) FROM customers c
