-- A table of another database has its arrays unwound, found under its own database
SELECT tags FROM other.o2
