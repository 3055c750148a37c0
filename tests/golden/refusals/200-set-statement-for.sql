-- Settings for one statement are refused, not ignored
SET STATEMENT sql_mode = '' FOR INSERT INTO sales (id) SELECT id FROM sales
