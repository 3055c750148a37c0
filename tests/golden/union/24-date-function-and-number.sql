-- STR_TO_DATE is a date in the pipeline: a text column gets its text, not the server's form of a date
SELECT STR_TO_DATE('2021-03-04', '%Y-%m-%d') UNION SELECT id FROM sales
