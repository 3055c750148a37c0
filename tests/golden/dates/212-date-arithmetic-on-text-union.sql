-- each member's text keeps its own form through a UNION column
SELECT DATE_ADD('2021-01-31', INTERVAL 1 MONTH) AS d UNION ALL SELECT DATE_ADD('2021-03-04', INTERVAL 1 HOUR)
