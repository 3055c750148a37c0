SELECT id AS a, amount AS b FROM sales
