-- Bytes that are not valid in the connection's character set are refused, never sent.
SELECT id FROM sales WHERE payment.method = 'aÿþb'
