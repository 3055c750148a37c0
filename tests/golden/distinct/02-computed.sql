SELECT DISTINCT amount * 2 FROM sales
