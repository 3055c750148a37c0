-- a quotient of integers in a text column is MySQL's decimal with nine decimals cut; 0 for a zero dividend
SELECT s.id / s.customer_id, -s.quantity / 7 FROM sales s WHERE s.quantity BETWEEN -100000 AND 100000 UNION SELECT s.date, 'x' FROM sales s
