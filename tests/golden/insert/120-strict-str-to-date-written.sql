-- A written constant STR_TO_DATE that reads no date: strict mode fails where a row comes, refused
INSERT INTO scratch (s) SELECT DATE_FORMAT(STR_TO_DATE('04/03/2021', '%Y-%m-%d'), '%Y-%m-%d') FROM customers
