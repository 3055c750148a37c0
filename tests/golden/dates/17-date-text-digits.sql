-- A date made a text shows the digits of a second of its type: cut from the backend's three, or
-- followed by zeros.
SELECT CONCAT(CAST(date AS DATETIME(2)), 'x'), CONCAT(DATE_ADD(DATE(date), INTERVAL 1.5 SECOND), 'y'), CONCAT(CAST(date AS DATETIME(6)), 'z'), CONCAT(CAST(date AS DATETIME), 'w') FROM sales
