-- a conditional with a text result against a number reads the text's number in every row
SELECT SUM(CASE WHEN IF(id IS NOT NULL, `payment.method`, 'x') >= 3 THEN 1 ELSE 0 END) FROM sales
