SELECT 1, 'text', 2.5, NULL FROM sales
