-- The root of a negative constant folds to NULL, never NaN.
SELECT SQRT(-4)
