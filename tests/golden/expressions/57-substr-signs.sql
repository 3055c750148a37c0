-- SUBSTR counts a negative start from the end; start 0 and a length below 1 give ''.
SELECT SUBSTR(payment.method, -2, 1), MID(payment.method, 0), LEFT(payment.method, -1) FROM sales
