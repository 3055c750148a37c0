-- SHOW KEYS reads the table's keys from the information schema, as the gateway runs it
SHOW KEYS FROM sales
