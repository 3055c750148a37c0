-- <=> between a fact and a dimension column is tested after the join, whose match never pairs NULLs
SELECT s.id, st.name, s.`payment.method` FROM sales s JOIN stores st ON s.store_id = st.id WHERE st.name <=> s.`payment.method`
