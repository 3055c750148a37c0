-- XOR is true where exactly one side holds, spelled out with AND, OR and the opposite comparisons.
SELECT id FROM sales WHERE (quantity > 1) XOR (amount > 2)
