SELECT n FROM (SELECT name AS n, IF(vip, 'y', 'n') AS v FROM customers) AS d WHERE n LIKE 'a%' AND v = 'y'
