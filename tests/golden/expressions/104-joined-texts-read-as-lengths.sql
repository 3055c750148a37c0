-- A text constant read as a length in a joined table's text function: 'it''s' and '$where' are 0.
SELECT RIGHT(customers.name, 'it''s'), RIGHT(customers.city, '$where'), RIGHT(sales.`payment.method`, '2020-02-30'), SQRT('日本') FROM sales JOIN customers ON sales.customer_id = customers.id
