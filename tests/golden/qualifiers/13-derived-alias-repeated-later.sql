-- The same, the table further on and without a join condition
SELECT d.id FROM (SELECT id FROM customers) AS d JOIN stores st ON d.id = st.id, sales AS d
