// Keeps a library target valid when it has no other sources.
