-- a join whose only condition is <=> has no key the join can match: refused as a cross join
SELECT s.id FROM sales s JOIN stores st ON s.store_id <=> st.id
