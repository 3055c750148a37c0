-- Without FROM there is nothing for * to stand for.
SELECT *
