-- DISTINCT * compares the selected columns only: the documents' own _id is left out
SELECT DISTINCT * FROM stores
