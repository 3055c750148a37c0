-- <=> in a LEFT JOIN's ON would have to keep the unmatched rows: refused
SELECT s.id FROM sales s LEFT JOIN stores st ON s.store_id = st.id AND st.name <=> s.`payment.method`
