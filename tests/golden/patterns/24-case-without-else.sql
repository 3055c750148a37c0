SELECT CASE WHEN amount > 100 THEN 'big' END FROM sales
