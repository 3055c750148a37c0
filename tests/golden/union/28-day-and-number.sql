-- A DATE with a number makes a text column: the day's text beside the number's
SELECT NULL, DATE(s.date) FROM sales s UNION SELECT NULL, s.customer_id + s.id FROM sales s
