// A seed for a randomised test: the environment variable's value when it is
// set, else a fresh one. The test prints it, with the variable, so that a
// failure can be replayed.
#ifndef TEST_SEED_H
#define TEST_SEED_H

unsigned TestSeed(const char* variable = "TOBREL_TEST_SEED");

#endif // TEST_SEED_H
