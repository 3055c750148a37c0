-- MySQL's strict mode fails the statement when a written value divides by zero; the pipeline would write NULL
INSERT INTO sales_copy SELECT id, amount / quantity FROM sales
