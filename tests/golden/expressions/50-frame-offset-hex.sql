-- A frame offset the engine folds from a hex literal is named by its text.
SELECT SUM(amount) OVER (ORDER BY id ROWS BETWEEN 0x10 PRECEDING AND CURRENT ROW) FROM sales
