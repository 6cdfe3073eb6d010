// Check and choice functions under the contract of the outside libraries that column
// descriptions name, for the tests of both editions. Loaded from the program folder as
// libtavelon_test_outside.so.
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {

// Accepts every record.
void tavelon_test_check_accept(char* answer, const char*) {
    answer[0] = '\0';
}

// Refuses values that hold a "!", quoting them in the answer; accepts the others.
void tavelon_test_check(char* answer, const char* values) {
    if (std::strchr(values, '!'))
        std::snprintf(answer, 1000, "Odrzucono: %s", values);
    else
        answer[0] = '\0';
}

// Refuses with a Windows-1250 answer ("Zły"), as an older library might.
void tavelon_test_check_cp1250(char* answer, const char*) {
    std::strcpy(answer, "Z\xb3y");
}

// Writes 3000 bytes into the 1024 it was given.
void tavelon_test_check_overlong(char* answer, const char*) {
    std::memset(answer, 'x', 3000);
    answer[3000] = '\0';
}

// Chooses "wybrano:" before the text it got, and twice the number plus a quarter.
int tavelon_test_choose(double* number, char* text) {
    char chosen[1000];
    std::snprintf(chosen, sizeof chosen, "wybrano:%s", text);
    std::strcpy(text, chosen);
    *number = *number * 2 + 0.25;
    return 1;
}

// Writes into both, then answers that nothing is to change.
int tavelon_test_choose_nothing(double* number, char* text) {
    std::strcpy(text, "zmienione");
    *number = 99;
    return 0;
}

// Chooses a text of 2000 bytes for a buffer of at most 1024.
int tavelon_test_choose_overlong(double* number, char* text) {
    std::memset(text, 'y', 2000);
    text[2000] = '\0';
    *number = 1;
    return 1;
}

// Chooses a number that is none.
int tavelon_test_choose_nan(double* number, char*) {
    *number = std::nan("");
    return 1;
}
}
