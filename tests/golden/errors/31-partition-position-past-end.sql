SELECT id, row_number() OVER (PARTITION BY 5) FROM sales
