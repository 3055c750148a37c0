-- texts cast to dates as MySQL casts them: any punctuation, two-digit years, a rest ignored, NULL where no date reads
SELECT CAST('2023' AS DATETIME), CAST('2021-03-04 later' AS DATETIME), CAST('2021-13-01' AS DATE), CAST('2021-02-30' AS DATE), CAST('21-3-4' AS DATE), CAST('2021-03-04T05:06:07' AS DATETIME), CAST('' AS DATE), DATE('2021-03-04 05:06:07') FROM stores st WHERE st.id = 1
