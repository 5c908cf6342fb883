-- The trash of a server book: deleted rows kept per batch, as the file keeps them.
SELECT 1;
