-- a text MySQL reads no date in casts to NULL: comparing it is refused as comparing NULL
SELECT s.id FROM sales s WHERE CAST('2023' AS DATETIME) <= '20210304'
