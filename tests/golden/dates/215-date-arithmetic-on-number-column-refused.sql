-- date arithmetic on a number column is refused: MySQL answers a text whose form follows each value
SELECT p.id + INTERVAL 1 DAY FROM products p
