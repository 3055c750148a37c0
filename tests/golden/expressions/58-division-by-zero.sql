-- Division and MOD by zero are NULL, as in MySQL: the divisor is tested before the server divides.
SELECT amount / quantity, quantity MOD store_id, amount / (quantity > 1), amount / 2 FROM sales
