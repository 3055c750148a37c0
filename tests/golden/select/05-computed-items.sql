SELECT amount * 2, amount + discount, UPPER(`payment.method`) FROM sales
