-- CAST AS DECIMAL(10,2) rounds to two decimals, DECIMAL to none.
SELECT CAST(amount AS DECIMAL(10,2)), CAST(amount AS DECIMAL) FROM sales
