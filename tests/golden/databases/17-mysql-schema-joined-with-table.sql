-- A mysql-schema table joined with a catalogue table: refused, not read as an unknown table
SELECT o1.id FROM o1 JOIN mysql.user u ON u.User = o1.id
