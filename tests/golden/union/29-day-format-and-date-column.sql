-- STR_TO_DATE with a format of days alone is a DATE, which a date column makes a DATETIME
SELECT STR_TO_DATE('04/03/2021', '%d/%m/%Y') FROM customers c UNION SELECT c.birth_date FROM customers c
