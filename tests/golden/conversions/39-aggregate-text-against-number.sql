-- MAX of texts stays a text among the rows; compared with a number it is read as one
SELECT id FROM sales GROUP BY id HAVING MAX(MID(`payment.method`, 2, 2)) <> 0
