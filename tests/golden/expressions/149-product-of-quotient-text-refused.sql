-- MySQL multiplies the nine decimals its division kept (0.333333333 * 3000000 is 999999.9990): refused as a text
SELECT CONCAT(s.quantity / 3 * 3000000, '') FROM sales s
