-- The same in a WHERE that writes nothing of it
INSERT INTO scratch (s) SELECT name FROM customers WHERE STR_TO_DATE('04/03/2021', '%Y-%m-%d') = DATE(birth_date)
