SELECT id FROM sales ORDER BY `$where`
