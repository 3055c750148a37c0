-- a joined table's date and flag match their texts in the join's selector
SELECT s.id FROM sales s JOIN stores st ON s.store_id = st.id JOIN customers c ON s.customer_id = c.id WHERE st.opened LIKE '2019%' AND c.vip LIKE '1'
