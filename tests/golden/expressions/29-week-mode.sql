-- WEEK with a mode other than 0 is refused rather than counted in mode 0.
SELECT WEEK(date, 3) FROM sales
