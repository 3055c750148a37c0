SELECT id FROM sales WHERE payment.method = 'card'
