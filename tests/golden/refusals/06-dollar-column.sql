SELECT `$where` FROM sales
