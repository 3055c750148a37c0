-- ORDER BY names the union's column, not the first member's NULL: the sort stays
SELECT NULL AS x FROM sales UNION SELECT id FROM stores ORDER BY 1 DESC
