-- Constants beyond what DECIMAL(m,d) holds clip to its largest value, either sign; plain DECIMAL is DECIMAL(10,0).
SELECT CAST(1000 AS DECIMAL(4,2)), CAST(-1000 AS DECIMAL(4,2)), CAST(12345678901 AS DECIMAL) FROM sales
