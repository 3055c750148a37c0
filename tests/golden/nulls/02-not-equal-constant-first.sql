-- != with the constant first keeps no null or missing column either.
SELECT id FROM sales WHERE 5 != quantity
