-- A SHOW pattern holding a NUL is refused in the error family.
SHOW TABLES LIKE 'a\0'
