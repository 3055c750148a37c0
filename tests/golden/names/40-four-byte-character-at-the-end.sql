-- a four-byte character in the statement's last few bytes still has it read in utf8mb4
SELECT '😀'
