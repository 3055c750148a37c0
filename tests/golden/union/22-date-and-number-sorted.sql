-- Dates with numbers make a text column: both members send their texts, sorted as texts
SELECT date FROM sales UNION ALL SELECT quantity FROM sales ORDER BY 1 LIMIT 5
