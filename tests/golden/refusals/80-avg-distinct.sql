-- AVG(DISTINCT) is refused as SUM(DISTINCT) is
SELECT AVG(DISTINCT quantity) FROM sales
