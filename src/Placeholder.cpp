// Defines one function that does nothing and returns nothing.
void tobrel_core_placeholder() {}
