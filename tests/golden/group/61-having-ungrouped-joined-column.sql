-- A dimension's column after the join, grouped on the fact's key.
SELECT s.id, st.city AS c FROM sales s JOIN stores st ON s.store_id = st.id GROUP BY s.id HAVING c = 'Paris'
