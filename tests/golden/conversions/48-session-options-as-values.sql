-- the other session options read as values are numbers too, at the values a session starts with
SELECT id, quantity + @tarnelwOptimizer FROM sales WHERE store_id > @explicitTableOrder + @groupFirst + 3
