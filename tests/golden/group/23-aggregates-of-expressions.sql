SELECT SUM(amount * quantity), AVG(amount - discount), MAX(YEAR(date)) FROM sales
