-- an aggregate written in GROUP BY
SELECT COUNT(*) FROM sales GROUP BY COUNT(*)
