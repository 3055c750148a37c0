-- a quotient or an average of integers is a DECIMAL column with four decimals more than the dividend
SELECT s.quantity / 32, s.quantity / 7, -0.25 / s.quantity, s.quantity / 160 FROM sales s
