SELECT d.x FROM (SELECT amount AS x FROM sales) AS d, stores
