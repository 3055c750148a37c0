-- A refusal names the expression, not its alias
SELECT FLOOR(amount) AS c0 FROM sales ORDER BY 1
