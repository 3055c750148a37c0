-- LIMIT ROWS EXAMINED stops the answer early: refused rather than left out
SELECT id FROM sales LIMIT 3 ROWS EXAMINED 10
