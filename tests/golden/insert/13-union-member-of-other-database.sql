-- A member may read another database: the union pipeline appends in the current one
INSERT INTO sales_copy SELECT id FROM sales UNION SELECT id FROM archive.sales
