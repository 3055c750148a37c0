-- A column cast to DECIMAL(4,2) is rounded, then clipped to -99.99..99.99; a NULL stays NULL.
SELECT CAST(amount AS DECIMAL(4,2)), CAST(NULL AS DECIMAL(4,2)) FROM sales
