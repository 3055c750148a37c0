-- A text column compared with a date is read as a date
INSERT INTO scratch (n) SELECT id FROM customers WHERE birth_date > city
