-- the table's own database qualifies its alias
SELECT test.s.id FROM sales s JOIN stores st ON test.st.id = s.store_id
