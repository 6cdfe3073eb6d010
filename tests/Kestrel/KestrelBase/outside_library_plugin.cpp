// An organisation's choice and verification library, as the updater tests name it in their
// column descriptions. It keeps to the call contract, except where a function is meant to
// break it.

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string joined(const char* values) {
    std::string text = values;
    for (char& c : text)
        if (c == '\n')
            c = '|';
    return text;
}

} // namespace

extern "C" {

// Text and amount: the text marked as chosen, the amount doubled.
int wybierz_oba(double* amount, char* text) {
    const std::string chosen = std::string(text) + " / wybrany";
    std::snprintf(text, 1000, "%s", chosen.c_str());
    *amount = *amount * 2;
    return 1;
}

// Writes, but says nothing was chosen.
int wybierz_nic(double* amount, char* text) {
    std::snprintf(text, 1000, "%s", "nie to");
    *amount = 1;
    return 0;
}

// A text twice as long as the buffer it was given.
int wybierz_za_dlugo(double* amount, char* text) {
    std::memset(text, 'x', 2000);
    text[2000] = '\0';
    *amount = 3;
    return 1;
}

// Refuses values that hold "zły", naming them; accepts the rest.
void sprawdz(char* answer, const char* values) {
    if (std::strstr(values, "zły"))
        std::snprintf(answer, 1024, "Odrzucone: %s", joined(values).c_str());
    else
        answer[0] = '\0';
}

// Always refuses, by a name of its own.
void sprawdz_inaczej(char* answer, const char* values) {
    std::snprintf(answer, 1024, "Inna funkcja: %s", joined(values).c_str());
}

// An answer three times the buffer, without an end.
void sprawdz_za_dlugo(char* answer, const char*) {
    std::memset(answer, 'y', 3000);
}
}
