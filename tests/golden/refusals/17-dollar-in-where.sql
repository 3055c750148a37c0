SELECT id FROM sales WHERE `$where` = 1
