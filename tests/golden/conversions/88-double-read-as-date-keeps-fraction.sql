-- a fractional number read as a datetime keeps its fraction to the millisecond (DATE_ADD, DATE_FORMAT); CAST AS DATETIME, of precision 0, drops it
SELECT DATE_FORMAT(DATE_ADD(20210304120000.5, INTERVAL 1 SECOND), '%s.%f'), DATE_FORMAT(quantity / 4 + 20210304120000, '%Y-%m-%d %H:%i:%s.%f'), CAST(quantity / 4 + 20210304120000 AS DATETIME) FROM sales
