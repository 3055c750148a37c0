-- an empty text selected in a derived table names its column with the empty text: refused as an empty alias is
SELECT * FROM (SELECT '') AS d
