-- a number compared with a date is the date MySQL reads in its digits, as YYYYMMDD, YYMMDD or with a time
SELECT id FROM sales WHERE date = 20210304 OR date > 210304050607 OR date < 19991231
