SELECT lo_shipmode, COUNT(CASE WHEN lo_discount > 5 THEN 1 END) AS discounted FROM lineorder GROUP BY lo_shipmode
