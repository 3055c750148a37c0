-- DATE(), a day moved by months and COALESCE of days make one DATE column: all dates, one value each
SELECT DATE(s.date) FROM sales s UNION SELECT DATE_SUB(DATE(c.birth_date), INTERVAL 1 MONTH) FROM customers c UNION SELECT COALESCE(DATE(st.opened), STR_TO_DATE('2021-03-04', '%Y-%m-%d')) FROM stores st ORDER BY 1
