-- a window over an aggregate without GROUP BY groups all rows into one
SELECT AVG(COUNT(*)) OVER () FROM sales
