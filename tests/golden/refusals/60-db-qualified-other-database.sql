-- a column qualified by another database than its table's is unknown, as in MySQL
SELECT other.sales.id FROM sales
