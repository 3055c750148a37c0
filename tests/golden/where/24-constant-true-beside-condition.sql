-- a true constant conjunct is dropped, the other conditions stay
SELECT id FROM sales WHERE TRUE AND quantity > 2
