-- A fractional INTERVAL counts whole days (1.5 is 2) and months; SECOND keeps its fraction.
SELECT DATE_ADD(date, INTERVAL 1.5 DAY), DATE_SUB(date, INTERVAL amount MONTH), DATE_ADD(date, INTERVAL 1.5 SECOND) FROM sales
