-- * qualified by another database than its table's names an unknown table
SELECT other.sales.* FROM sales
