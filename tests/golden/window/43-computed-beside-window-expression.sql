SELECT amount - discount, ROW_NUMBER() OVER (ORDER BY date) + 1 FROM sales
