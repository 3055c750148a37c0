-- STR_TO_DATE is a date in the pipeline: a text column gets its text, not the server's form of a date
SELECT STR_TO_DATE('2021-03-04 05:06:07', '%Y-%m-%d %H:%i:%s') UNION SELECT id FROM sales
