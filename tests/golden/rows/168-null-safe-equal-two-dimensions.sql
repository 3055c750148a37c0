-- <=> between two dimensions is tested after the join
SELECT s.id, c.id FROM sales s JOIN stores st ON s.store_id = st.id JOIN customers c ON s.customer_id = c.id WHERE st.city <=> c.city
