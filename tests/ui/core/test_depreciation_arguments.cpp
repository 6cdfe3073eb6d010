/*
 * Tests deprec_args_test(), which reads an asset's depreciation settings from one
 * newline-separated text and writes a message into the caller's buffer, empty when the settings
 * are accepted. check() wraps the call and turns the buffer into a string for the tables and
 * single checks. A recording prompter takes the place of message boxes, since some refusals also
 * show one.
 */
#include "platform/prompter.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tavelon::platform;

namespace {

std::string check(const char* args) {
    char buffer[deprecArgsMessageSize];
    // Filling the buffer with a non-zero byte means that a terminator found afterwards was written
    // by the call.
    std::memset(buffer, 'x', sizeof buffer);
    deprec_args_test(buffer, args);
    EXPECT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr);
    return buffer;
}

struct ArgsCase {
    const char* args;
    const char* message;
};

TEST(DeprecArgsTest, MessagesInOrder) {
    // Judging by the messages, the lines hold the group, GUS symbol, method, rate or amount, an
    // entry left empty here, degressive base, coefficient and cost limit. Missing lines at the end
    // are allowed, and the first rule broken decides the message. GUS length counts characters,
    // not bytes: "4ą" is three bytes but too short, "ąęś" passes. "Błąd stawki" is a number out of
    // range, "Błędna stawka" a text that is not a number, such as "20 " with its trailing space.
    const ArgsCase cases[] = {
        {"", ""},
        {"przedmioty niskocenne\n49\nliniowa\nabc", ""},
        {"tavelon\n49\nliniowa\n20", "GUS ma za mało znaków"},
        {"tavelon\n4ą", "GUS ma za mało znaków"},
        {"tavelon\nąęś\nbrak", ""},
        {"tavelon", ""},
        {"tavelon\n491\nbrak\nabc\n\nxyz", ""},
        {"tavelon\n491\njednorazowa\n\n\n0", "Nie może być podstawy degresywnej w tej metodzie"},
        {"tavelon\n491\njednorazowa\n\n\n", ""},
        {"tavelon\n491\nliniowa\n99.5", "Błąd stawki"},
        {"tavelon\n491\nliniowa\n99", ""},
        {"tavelon\n491\nliniowa\n0.005", "Błąd stawki"},
        {"tavelon\n491\nliniowa\n12,5", ""},
        {"tavelon\n491\nliniowa\n20 ", "Błędna stawka"},
        {"tavelon\n491\nkwotowa\n500\n\n100", ""},
        {"tavelon\n491\ndegresywna\n20\n\n1000\n2", ""},
        {"tavelon\n491\n30%-degresywna\n20\n\n1000\n2", ""},
        {"tavelon\n291\ndegresywna\n20\n\n1000\n2",
         "Nie możne być m. degresywnej w tej grupie GUS"},
        {"tavelon\nŁ91\ndegresywna\n20\n\n1000\n2",
         "Nie możne być m. degresywnej w tej grupie GUS"},
        {"tavelon\n491\ndegresywna\n20\n\n1000\n3.5", "Błędny współczynnik degresywny"},
        {"tavelon\n491\ndegresywna\n20\n\n1000", "Błędny współczynnik degresywny"},
        {"tavelon\n491\ndegresywna\n20\n\n1000\nabc", "Nieprawidlowy współczynnik degresywny"},
        {"tavelon\n491\ndegresywna\n20", "Brak podstawy degresywnej"},
        {"tavelon\n491\ndegresywna", "Brak podstawy degresywnej"},
        {"tavelon\n491\ndegresywna\n20\n\nabc", "Nieprawidlowa liczba w polu podstawa degresywna"},
        {"tavelon\n491\nliniowa\n20\n\n100",
         "Tylko metodzie degresywnrej jest podstawa degresywna"},
        {"wart. niemat. i praw.\n491\ndegresywna\n20\n\n1000\n2",
         "Nie możne być m. degresywnej w wart.niemat. i prawnych"},
        {"tavelon\n741\nliniowa\n20\n\n\n\n20000", ""},
        {"tavelon\n491\nliniowa\n20\n\n\n\n20000", "Limit tylko w grupie 7"},
        {"tavelon\n741\nliniowa\n20\n\n\n\nabc", "Nieprawidlowy limit kosztów"},
        {"tavelon\n741\nkwotowa\n\n\n\n\n20000", "Limit kosztów tylko w metodzie liniowej"},
        {"wart. niemat. i praw.\n491\nkwotowa", "Wartości niem.i praw. muszą mieć metodę liniową"},
        {"wart. niemat. i praw.\n491\nliniowa\n20\n\n\n\n1",
         "Wart.niemat. i prawne nie mają limitów"},
        {"wart. niemat. i praw.\n491\nliniowa\n20", ""},
    };
    RecordingPrompter prompter;
    // Declared after the recorder, so it is destroyed first and never outlives the object it
    // refers to.
    ScopedPrompter use(prompter);
    for (const auto& c : cases)
        EXPECT_EQ(check(c.args), c.message) << "args: " << c.args;
}

TEST(DeprecArgsTest, RateThatIsNotANumberAlsoShowsTheMethod) {
    RecordingPrompter prompter;
    ScopedPrompter use(prompter);
    EXPECT_EQ(check("tavelon\n491\nliniowa\nabc"), "Błędna stawka");
    auto calls = prompter.calls();
    // ASSERT, not EXPECT: the lines below index the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "liniowa");
    EXPECT_FALSE(calls[0].isQuestion);

    // Cleared so that the count of 2 below covers only the empty rate and "nan", which is refused
    // although common number parsers accept it.
    prompter.clear();
    EXPECT_EQ(check("tavelon\n491\nliniowa\n"), "Błędna stawka");
    EXPECT_EQ(check("tavelon\n491\nliniowa\nnan"), "Błędna stawka");
    EXPECT_EQ(prompter.calls().size(), 2u);
}

TEST(DeprecArgsTest, NullTextReadsAsEmptyAndBufferIsClearedFirst) {
    // The old text shows that an empty message is really written, not just left out.
    char buffer[deprecArgsMessageSize] = "stale";
    deprec_args_test(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
}

TEST(DeprecArgsTest, LongestMessageFitsTheDocumentedBuffer) {
    const char* longest = "Nie możne być m. degresywnej w wart.niemat. i prawnych";
    // strlen counts bytes, which is what the buffer holds: in UTF-8 this message has 54 characters
    // but takes 56 bytes, 57 with the terminator.
    EXPECT_LE(std::strlen(longest) + 1, static_cast<std::size_t>(deprecArgsMessageSize));
    for (const char* m : {"Tylko metodzie degresywnrej jest podstawa degresywna",
                          "Wartości niem.i praw. muszą mieć metodę liniową",
                          "Nie może być podstawy degresywnej w tej metodzie"})
        EXPECT_LE(std::strlen(m), std::strlen(longest)) << m;
}

} // namespace
