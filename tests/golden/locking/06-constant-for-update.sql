-- A constant select item of a locked table writes nothing either
SELECT 'x' AS a FROM sales FOR UPDATE
