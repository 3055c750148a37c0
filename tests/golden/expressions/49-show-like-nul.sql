-- A SHOW pattern holding a NUL matches that NUL (written \x00); it is never cut short.
SHOW TABLES LIKE 'a\0'
