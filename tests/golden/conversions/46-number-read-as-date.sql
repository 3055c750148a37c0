-- a number read as a date is MySQL's date of its digits: YYYYMMDD, YYMMDD, with the time of day, else NULL
SELECT DATE(sales.id % 28 + 20210201), CAST(quantity + 20210310 AS DATETIME), DATE_FORMAT(quantity + 20210310, '%Y %m %d'), YEAR(amount * 10000 + 101), DAY(store_id + 691200), MONTH(customers.id % 12 * 100 + 20210101), DATE(TRUE) FROM sales JOIN customers ON sales.customer_id = customers.id
