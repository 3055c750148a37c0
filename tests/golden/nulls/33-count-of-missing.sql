-- COUNT of a column counts neither its NULLs nor the rows that lack the field.
SELECT store_id, COUNT(amount), COUNT(`payment.method`) FROM sales GROUP BY store_id
