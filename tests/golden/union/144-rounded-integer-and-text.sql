-- ROUND of an integer to places is an integer in a text column
SELECT ROUND(st.id, 2), COALESCE(st.region, 'none') FROM stores st UNION SELECT MID(DATE_FORMAT(p.id, '%y %b %a'), 2, 2), p.name FROM products p
