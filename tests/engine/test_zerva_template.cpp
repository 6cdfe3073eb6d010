/*
 * Checks how templates turn into output and how their failures are reported. Sources are rendered
 * through a context, which compiles the text and runs it, and the tests compare status, text and
 * error. Text outside braces is copied, blocks run as code, and a return replaces the output
 * gathered so far. Compilation and run-time errors must both open with the template's name, or the
 * file's path, and the right line. The last test separates compiling from running and changes a
 * variable in between.
 */
#include "zerva_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using tavelon::test::ZervaApi;
using tavelon::test::ZervaContext;

class ZervaTemplate : public ::testing::Test {
protected:
    ZervaApi api;
};

// The first field only labels a failure message; the source is rendered and compared with the
// output.
struct TemplateCase {
    const char* what;
    const char* source;
    const char* output;
};

TEST_F(ZervaTemplate, TextAndBlocksRenderAsWritten) {
    const TemplateCase cases[] = {
        {"plain text", "Zażółć gęślą jaźń", "Zażółć gęślą jaźń"},
        {"an expression outputs its value", "a{1 + 1}b", "a2b"},
        {"nil outputs nothing", "[{nil}]", "[]"},
        {"a loop spans text", "{for i = 1, 3 do}<{i}>{end}", "<1><2><3>"},
        {"a condition spans text", "{if false then}nie{else}tak{end}", "tak"},
        {"a function spans text", "{function row(x)}<td>{x}</td>{end}{row(1)}{row('b')}",
         "<td>1</td><td>b</td>"},
        {"a backslash after a block joins the line", "{x = 5}\\\n{x}", "5"},
        {"the join takes a CR LF too", "{x = 5}\\\r\n{x}", "5"},
        {"without the backslash the line break stays", "{x = 5}\n{x}", "\n5"},
        {"a backslash elsewhere is text", "a\\\nb", "a\\\nb"},
        {"braces as text", "{\"{\"}x{\"}\"}", "{x}"},
        {"a table constructor inside a block", "{local t = {1, {2}}}{#t}", "2"},
        {"a brace in a string", "{'}'}{\"{\"}", "}{"},
        {"a brace in a long string", "{[[}{]]}", "}{"},
        {"a brace in a comment", "{x = 1 --[[ } ]]}{x}", "1"},
        {"a lone closing brace is text", "a}b", "a}b"},
        {"quotes and backslashes in text stay text", "\"\\n\" ]] '", "\"\\n\" ]] '"},
        {"statements output nothing", "{local a = 1}{a = a + 1}", ""},
    };
    for (const auto& c : cases) {
        // A fresh context for each case keeps globals such as x, which several sources assign,
        // from leaking into the next one.
        ZervaContext context(api);
        auto result = context.render(c.source);
        EXPECT_EQ(result.status, ZERVA_OK) << c.what << ": " << result.error;
        EXPECT_EQ(result.text.value_or(""), c.output) << c.what;
    }
}

TEST_F(ZervaTemplate, ReturnMakesTheWholeResult) {
    ZervaContext context(api);
    // The text before the return is dropped along with the text after it: x is 'A', so the whole
    // result is "A/7".
    auto result = context.render("ignored text\n{x = 'A'}{return x .. '/7'}\nmore text {x}");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "A/7");

    ZervaContext inLoop(api);
    // The return leaves the loop and the template at once: at i = 3 it gives 3 * 2 = 6, and
    // "never" is not reached.
    result = inLoop.render("{for i = 1, 10 do}{if i == 3 then return i * 2 end}{end}never");
    EXPECT_EQ(result.text, "6");

    // Statements that end in a return, with text after the block.
    ZervaContext statements(api);
    result = statements.render("a {local x = 2\nreturn x * 3}\ntrailing {x}\n");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "6");
}

TEST_F(ZervaTemplate, EmptyOutputIsANullText) {
    // Even a returned empty string must come back as no text at all, so a caller tests for
    // presence, not for length.
    for (const char* source : {"", "{local x = 1}", "{nil}", "{return ''}", "{return nil}"}) {
        ZervaContext context(api);
        auto result = context.render(source);
        EXPECT_EQ(result.status, ZERVA_OK) << source;
        // The streamed dereference is evaluated only when the check fails, which is exactly when
        // there is a text to show.
        EXPECT_FALSE(result.text.has_value()) << source << " gave " << *result.text;
    }
}

TEST_F(ZervaTemplate, CompilationErrorsNameTheTemplateLine) {
    const struct {
        const char* source;
        const char* start;
        const char* message;
    } cases[] = {
        {"line one\nline two\n<p>{if x then}</p>\n",
         "template:4:", "'end' expected (to close 'if' at line 3)"},
        {"a\n{for i = 1, 2 do}\n{i}\n{x = = 1}\n{end}", "template:4:", "unexpected symbol"},
        {"a\nb {x\nc", "template:2:", "'{' is not closed by '}'"},
        {"{'unfinished}\n", "template:1:", "'{' is not closed by '}'"},
    };
    for (const auto& c : cases) {
        ZervaContext context(api);
        auto error = context.compile(c.source);
        // Has to stop the test on failure, because the lines below dereference the error.
        ASSERT_TRUE(error) << c.source;
        EXPECT_EQ(error->rfind(c.start, 0), 0u) << *error;
        EXPECT_NE(error->find(c.message), std::string::npos) << *error;
    }
}

TEST_F(ZervaTemplate, RunTimeErrorsNameTheirLineAndKeepTheOutputBefore) {
    const struct {
        const char* source;
        const char* start;
        const char* message;
        const char* output;
    } cases[] = {
        {"start\n{local t = nil}\n\n{t.x}\nend", "template:4:", "attempt to index", "start\n\n\n"},
        {"a\n{error('brak danych')}", "template:2:", "brak danych", "a\n"},
        {"{x = 1}\\\n{y = 2}\\\n{format('%d', 'abc')}",
         "template:3:", "bad argument #2 to 'format'", nullptr},
    };
    for (const auto& c : cases) {
        ZervaContext context(api);
        auto result = context.render(c.source);
        EXPECT_EQ(result.status, ZERVA_RUNTIME_ERROR) << c.source;
        EXPECT_EQ(result.error.rfind(c.start, 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        if (c.output)
            EXPECT_EQ(result.text, c.output);
        else
            EXPECT_FALSE(result.text.has_value());
    }
}

TEST_F(ZervaTemplate, FileErrorsNameTheFileAndLine) {
    // The process id keeps test processes running side by side from sharing the file.
    std::string path = testing::TempDir() + "zerva_template_" + std::to_string(::getpid()) + ".wrt";
    std::ofstream(path) << "\xEF\xBB\xBF<p>\n{for i = 1, 2 do}\n{i}\n";
    ZervaContext context(api);
    EXPECT_NE(api.compile_file(context.get(), path.c_str()), 0);
    std::string error = api.compile_error(context.get());
    EXPECT_EQ(error.rfind(path + ":4:", 0), 0u) << error;
    std::filesystem::remove(path);

    // The file is gone now, so the same call fails on opening it, and the context is left with
    // nothing to run.
    EXPECT_NE(api.compile_file(context.get(), path.c_str()), 0);
    error = api.compile_error(context.get());
    EXPECT_EQ(error.rfind(path + ": cannot open", 0), 0u) << error;
    EXPECT_EQ(api.interprete(context.get())->status, ZERVA_NOT_COMPILED);
}

TEST_F(ZervaTemplate, ACompiledTemplateRunsAgainWithNewValues) {
    ZervaContext context(api);
    ASSERT_FALSE(context.compile("<{who}>"));
    context.set("who", "Ala");
    EXPECT_EQ(context.run().text, "<Ala>");
    context.set("who", "Ola");
    EXPECT_EQ(context.run().text, "<Ola>");
}

} // namespace
