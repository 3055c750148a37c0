-- A statement of only a semicolon holds no statement.
;
