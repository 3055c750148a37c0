-- <=> in an inner join's ON is tested after the join, as in WHERE
SELECT s.id, st.name FROM sales s JOIN stores st ON s.store_id = st.id AND st.name <=> s.`payment.method`
