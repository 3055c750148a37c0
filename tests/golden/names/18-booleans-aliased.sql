-- TRUE and FALSE under another alias stay booleans.
SELECT TRUE AS yes, FALSE AS no FROM sales
