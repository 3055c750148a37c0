-- date arithmetic on a text computed per row is refused, also inside a condition
SELECT st.id FROM stores st WHERE DATE_SUB(CASE st.id WHEN 1 THEN '2021-03-04' ELSE 'x' END, INTERVAL 1 HOUR) IS NULL
