SELECT id FROM sales GROUP BY nosuch.id
