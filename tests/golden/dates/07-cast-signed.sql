SELECT CAST(amount AS SIGNED), CAST(quantity AS CHAR) FROM sales
