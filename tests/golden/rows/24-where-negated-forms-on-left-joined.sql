-- NOT of <> and <= on columns of two LEFT JOINed tables: each missing column read makes the condition false
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id LEFT JOIN stores st ON s.store_id = st.id WHERE NOT (c.id <> s.quantity) AND NOT (st.id <= s.product_id)
