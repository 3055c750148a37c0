-- Bytes that are not valid in the declared character set are refused.
SELECT _ascii'café' FROM sales
