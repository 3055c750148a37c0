-- A function of a value that may be NULL is NULL with it.
SELECT id FROM sales WHERE UPPER(CASE WHEN quantity > 1 THEN payment.method END) = 'CARD'
