-- The same unwinding for a table named with the current database
SELECT tags FROM test.o1
