-- SUM and AVG of a condition read it as 1 or 0, as MySQL does.
SELECT SUM(quantity > 10), AVG(amount > 5) FROM sales
