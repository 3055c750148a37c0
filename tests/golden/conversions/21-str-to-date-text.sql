-- STR_TO_DATE against a text
SELECT id FROM sales WHERE STR_TO_DATE(payment.method, '%Y-%m-%d') = '21-3-4'
