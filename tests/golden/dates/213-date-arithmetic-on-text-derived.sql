-- a derived table's column computed by date arithmetic on a text is that text
SELECT d.x, d.y FROM (SELECT DATE_ADD('2021-01-31', INTERVAL 1 MONTH) AS x, '2021-03-04 05:06:07' - INTERVAL 2 MONTH AS y FROM stores st) d WHERE d.x = '2021-02-28'
