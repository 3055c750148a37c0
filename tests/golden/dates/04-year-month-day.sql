SELECT YEAR(date), MONTH(date), DAYOFMONTH(date) FROM sales
