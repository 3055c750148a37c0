SELECT id, COUNT(*) OVER () FROM sales
