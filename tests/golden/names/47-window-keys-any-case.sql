-- Window keys and a subquery's columns are found in any case too.
SELECT ROW_NUMBER() OVER (PARTITION BY STORE_ID ORDER BY Amount) AS r FROM sales WHERE Customer_ID IN (SELECT CUST_ID FROM orders)
