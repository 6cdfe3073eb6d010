// The shipped classification file: made from the copied data by its generator, and read whole
// by the picker's model.
#include "ui/dialogs/classification.h"

#include "tavelon/test/file_text.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace tavelon::ui;

using tavelon::test::readFile;

namespace {

// Root of the source tree as text, so that the tests can append paths such as "/resources/gus.xml"
// to it.
std::string source() {
    return tavelon::test::sourcePath().string();
}

TEST(ShippedClassification, IsWhatItsGeneratorMakesOfTheCopiedData) {
    const tavelon::test::TemporaryFolder folder("tavelon-gus-make");
    const std::string made = (folder / "gus.xml").string();
    // The single quotes keep the shell from splitting a path at a space. Standard output goes to
    // left-out.txt, because the generator's list of skipped rows is checked further down.
    const std::string command = "python3 '" + source() + "/scripts/make-gus-xml' --output '" +
                                made + "' > '" + (folder / "left-out.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shipped = readFile(source() + "/resources/gus.xml");
    // Stops here on an empty file, since two empty texts would compare equal below and prove
    // nothing.
    ASSERT_FALSE(shipped.empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints the hint and not both whole files.
    EXPECT_TRUE(readFile(made) == shipped) << "resources/gus.xml is not what scripts/make-gus-xml "
                                              "makes of resources/kst/: run the generator again";
    // The rate rows of kinds without a name are listed, not lost silently.
    EXPECT_NE(readFile((folder / "left-out.txt").string()).find("no item for rate row: 629,"),
              std::string::npos);
}

TEST(ShippedClassification, HoldsEverySymbolOfTheDataAsAnItemWithItsName) {
    Classification model;
    ASSERT_TRUE(model.load(wxString::FromUTF8(source() + "/resources/gus.xml")));
    std::set<wxString> ids;
    for (const ClassificationItem& item : model.items())
        ids.insert(item.id);

    std::ifstream csv(source() + "/resources/kst/kst.csv");
    std::string line;
    std::getline(csv, line); // header
    int symbols = 0;
    while (std::getline(csv, line)) {
        // The symbol is the text before the first comma; a line without a comma is taken whole.
        const std::string symbol = line.substr(0, line.find(','));
        ++symbols;
        EXPECT_TRUE(ids.count(wxString(symbol))) << symbol;
    }
    // Guards against a CSV that did not open, where the loop runs zero times and checks nothing.
    EXPECT_GT(symbols, 150);
    // Every symbol was looked up above, so equal counts also rule out items that the CSV lacks.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(symbols));
    // A kind carries its subgroup's rate first, then its own.
    const ClassificationEntry kind = model.entry("010");
    EXPECT_TRUE(kind.description.StartsWith("Grunty orne\n"));
    EXPECT_EQ(kind.rates, (std::vector<wxString>{"0", "10"}));
    EXPECT_NE(model.find("101"), -1);
    // find() gives a position in items() and parent holds one too, so the two compare directly.
    EXPECT_EQ(model.items()[model.find("101")].parent, model.find("10"));
}

} // namespace
