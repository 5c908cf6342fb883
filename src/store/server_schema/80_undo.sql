-- The undo log of a server book: what this program's own session changed, step by step.
SELECT 1;
