-- A name qualified by the table's own name is its column, not the alias of another column.
SELECT customer_id AS id FROM sales WHERE sales.id < 3
