-- Two tables of one alias: MySQL's error, not a syntax error
SELECT 1 FROM sales s JOIN customers s ON s.id = s.id
