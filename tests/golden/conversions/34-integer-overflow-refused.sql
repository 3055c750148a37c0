-- integer arithmetic beyond 64 bits fails as in MySQL
SELECT 9223372036854775807 + 1
