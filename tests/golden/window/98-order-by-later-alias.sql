-- A window reads no select-list alias: MySQL's unknown column, not a field nothing writes.
SELECT id, ROW_NUMBER() OVER (ORDER BY k), quantity AS k FROM sales
