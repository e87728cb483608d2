// File names made printable: control characters and bytes that are no UTF-8 become "\xNN";
// every other character stays, and the status line shows the name so.
#include "model/model_store.h"
#include "model/printable_text.h"
#include "store_checks.h"

#include <gtest/gtest.h>

namespace kelto::test {
namespace {

TEST(PrintableText, ControlCharactersAndInvalidBytesAreEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"/parts/box.stl", "/parts/box.stl"},
        {"/部品/ø \\ x.stl", "/部品/ø \\ x.stl"},
        {"a\nb", "a\\x0Ab"},
        {"\x1b[31mred", "\\x1B[31mred"},
        {"del\x7f", "del\\x7F"},
        {"c1\xc2\x85", "c1\\xC2\\x85"},                 // NEL, a control character of the C1 range
        {"latin1-\xe8.stl", "latin1-\\xE8.stl"},         // a byte with no sequence
        {"overlong-\xc0\xaf", "overlong-\\xC0\\xAF"},
        {"surrogate-\xed\xa0\x80", "surrogate-\\xED\\xA0\\x80"},
        {"cut-\xe3\x81", "cut-\\xE3\\x81"},
        {std::string("nul-\0-x", 7), "nul-\\x00-x"},
    };
    for (const auto& [raw, shown] : cases) EXPECT_EQ(printable_text(raw), shown) << shown;
}

TEST_F(StoreTest, TheStatusLineShowsAFileNamePrintable) {
    const std::string path = dir.write("bad\n\x1b[2Jname\xff.stl", binary_stl(box({0, 0, 0}, {1, 1, 1})));
    ASSERT_TRUE(store.add_file(path));
    const std::string line = store.status_line(0);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_NE(line.find("bad\\x0A\\x1B[2Jname\\xFF.stl"), std::string::npos) << line;
}

}  // namespace
}  // namespace kelto::test
