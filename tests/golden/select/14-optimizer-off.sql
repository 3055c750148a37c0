-- session: tarnelwOptimizer=0
SELECT id FROM sales WHERE amount > 1
