-- NOT, AND and OR read as values: three-valued, NULL only where neither TRUE nor FALSE decides.
SELECT NOT (quantity > 1), NOT quantity, quantity > 1 AND amount < 5, quantity > 1 OR amount < 5, quantity > 1 AND quantity < 5 FROM sales
