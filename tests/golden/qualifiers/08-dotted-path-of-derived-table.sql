SELECT * FROM (SELECT `payment.method`, id FROM sales) AS d WHERE payment.method = 'x'
