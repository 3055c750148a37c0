SELECT DATE_FORMAT(date, '%Y-%m-%d') FROM sales
