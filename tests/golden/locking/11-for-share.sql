-- FOR SHARE is no syntax of this dialect: a parse error, nothing is built
SELECT id FROM sales FOR SHARE
