-- CAST AS DATETIME against a text
SELECT id FROM sales WHERE CAST(payment.method AS DATETIME) > '2020-01-01'
