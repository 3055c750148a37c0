-- a system variable's text against a number is read as MySQL reads it: here only in part
SELECT id FROM sales WHERE amount <> @@character_set_client
