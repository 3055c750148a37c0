-- A literal of a declared character set is converted to UTF-8.
SELECT _latin1'café' FROM sales
