-- SUBSTR is NULL where its position or length is, and a text function of a computed text where that text is.
SELECT id, SUBSTR(`payment.method`, quantity, 2), LEFT(`payment.method`, store_id), UPPER(CONCAT(`payment.method`, 'x')) FROM sales
