-- a key written DESC orders the groups when no ORDER BY does, as in MariaDB
SELECT store_id, COUNT(*) FROM sales GROUP BY store_id DESC LIMIT 3
