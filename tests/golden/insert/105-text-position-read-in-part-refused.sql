-- A text constant read only in part as a text function's position fails strict MySQL's INSERT.
INSERT INTO stores (id) SELECT LOCATE('a', name, '1x') FROM customers
