-- an average in a text column keeps digits the backend's doubles do not tell: refused
SELECT AVG(s.quantity) FROM sales s GROUP BY s.store_id UNION SELECT 'x' FROM stores st
