-- MySQL reads a text condition as the number it begins with ('card' is false, '1x' true): refused.
SELECT IF(payment.method, 1, 0) FROM sales
