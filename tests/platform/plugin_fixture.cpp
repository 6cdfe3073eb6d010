// Loaded by the dynamic-library tests.
extern "C" int tavelon_test_answer(int x) {
    return x * 2 + 1;
}
