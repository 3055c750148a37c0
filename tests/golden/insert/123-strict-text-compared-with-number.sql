-- A whole WHERE that no row decides fails strict mode once: MariaDB's own error
INSERT INTO scratch (s) SELECT name FROM customers WHERE -1 < 'card'
