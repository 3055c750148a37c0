-- A condition inside arithmetic and unary minus is 1 or 0.
SELECT 1 + (quantity > 2), -(amount > 1) FROM sales
