-- MySQL rounds a fraction before XOR reads it
SELECT id, quantity XOR amount FROM sales
