// Holds the precompiled header of the engine's test programs (built first,
// without waiting for the engine libraries); it defines nothing.
