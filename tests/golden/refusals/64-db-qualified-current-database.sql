-- the table's own database qualifies its column, also under an alias
SELECT test.sales.id FROM sales WHERE test.sales.quantity > 2
