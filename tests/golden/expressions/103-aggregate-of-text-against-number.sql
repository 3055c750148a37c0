-- An aggregate of a text constant compared with a number is read as the number MySQL reads.
SELECT s.`payment.method`, COUNT(*) FROM sales s GROUP BY s.`payment.method` HAVING MIN('') <= 2147483647 AND MAX('7x') > 6
