-- LEFT JOIN ON TRUE pairs every row: refused as a cross join
SELECT s.id, st.id FROM sales s LEFT JOIN stores st ON TRUE
