-- A date function of a cast that reads no date is NULL: the comparison keeps no row
SELECT id FROM sales WHERE TIMESTAMPADD(DAY, 3, CAST('2023' AS DATETIME)) <= '20210304'
