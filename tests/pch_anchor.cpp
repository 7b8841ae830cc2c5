// Holds a precompiled header for the targets that share it (built first,
// without waiting for the libraries that use it); it defines nothing.
