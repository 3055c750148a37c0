SELECT IFNULL(discount, 0) FROM sales
