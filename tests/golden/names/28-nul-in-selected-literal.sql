-- A NUL byte inside a selected string literal is kept with all that follows it.
SELECT 'x\0y'
