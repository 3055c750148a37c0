-- IS NOT TRUE, IS FALSE and IS NOT FALSE of a number test its truth.
SELECT quantity IS NOT TRUE, quantity IS FALSE, quantity IS NOT FALSE FROM sales
