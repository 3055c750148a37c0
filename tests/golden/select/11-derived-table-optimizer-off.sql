-- session: tarnelwOptimizer=0
SELECT x FROM (SELECT amount AS x FROM sales) AS d
