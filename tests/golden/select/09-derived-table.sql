SELECT x FROM (SELECT amount AS x FROM sales WHERE quantity > 2) AS d WHERE x > 5
