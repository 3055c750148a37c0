-- A column an item computes with beside its window function is carried by the window stage.
SELECT quantity + MIN(amount) OVER () FROM sales
