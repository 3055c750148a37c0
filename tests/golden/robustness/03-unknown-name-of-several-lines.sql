SELECT `two
lines` FROM sales s, customers c WHERE s.customer_id = c.id
