-- Two columns of one table whose names differ only by case cannot be told apart by a name.
SELECT CODE FROM mixed
