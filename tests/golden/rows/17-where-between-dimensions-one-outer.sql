-- a WHERE equality between an outer and an inner dimension is tested after the join
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id JOIN stores st ON s.store_id = st.id WHERE c.id = st.id
