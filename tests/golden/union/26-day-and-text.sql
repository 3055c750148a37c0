-- A DATE with a text makes a text column: the day as its text, without a time
SELECT DATE(c.birth_date) FROM customers c UNION ALL SELECT st.region FROM stores st
