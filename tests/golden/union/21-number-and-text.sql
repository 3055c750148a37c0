-- A number under a text member: the union's column is a text, so the member sends the number's text
-- and the distinct union merges it with the same text
SELECT id FROM sales UNION SELECT name FROM stores
