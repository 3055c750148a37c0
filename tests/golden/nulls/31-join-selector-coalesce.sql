-- A join condition on a COALESCE holds only where the COALESCE has a value.
SELECT s.id FROM sales s JOIN stores st ON st.id = s.store_id WHERE COALESCE(st.region, st.city) <> 'x'
