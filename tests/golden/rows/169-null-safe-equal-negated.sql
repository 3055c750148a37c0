-- NOT (a <=> b) across two tables is tested after the join
SELECT s.id FROM sales s JOIN stores st ON s.store_id = st.id WHERE NOT (st.name <=> s.`payment.method`)
