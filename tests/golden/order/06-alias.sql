SELECT amount AS a FROM sales ORDER BY a
