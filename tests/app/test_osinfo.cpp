/*
 * Feeds hand-made version records to OSInfo and compares the name, index, number texts and product
 * type it derives. Each table row gives a short and an extended record, which differ in build
 * number or product type, so the results show which of the two was used. The last test builds
 * OSInfo without a provider and applies outside Windows only.
 */
#include "app/osinfo.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Platform ids as the records carry them. An id beyond these, such as 3 in the last row, is
// expected to be treated like 0.
constexpr std::uint32_t Win32s = 0, Win9x = 1, NT = 2;

struct VersionCase {
    const char* name;
    std::uint32_t platform, major, minor, build;
    // What the extended query says; for versions before NT 5 it must be ignored.
    std::uint32_t extendedBuild;
    std::uint8_t extendedProductType;

    // From here on the expected results; the fields above are the input.
    const char* osName;
    std::int32_t osEnum;
    const char* majorText;
    const char* minorText;
    const char* buildText;
    // Zero wherever the extended record has to be ignored, although those rows offer 1 there.
    std::int32_t productType;
};

// 9x builds carry major and minor version in their high word.
constexpr std::uint32_t Build9x(std::uint32_t major, std::uint32_t minor, std::uint32_t lowWord)
{
    // Build9x(4, 10, 1998) gives 0x040A07CE. The minor version must stay below 256 and the low
    // word below 65536, or their bits would run into the field above.
    return major << 24 | minor << 16 | lowWord;
}

TEST(OSInfo, NamesEveryVersionRecord)
{
    // The extended build 7777 is a decoy: seen in a result, it means the wrong record was read.
    // The low word 0xF000 reads as 61440 for NT, while 0x8000 and 0xFFFF read as -32768 and -1 for
    // 9x. Those two still get the later release's name, so a signed "greater than 1998" or
    // "greater than 950" test would not do. Other platforms keep the full number: 0x12345678 is
    // 305419896.
    const std::vector<VersionCase> cases = {
        // NT 5 and later: name from the minor version alone, numbers and
        // product type from the extended record.
        {"NT 5.1", NT, 5, 1, 1111, 2600, 1, "Windows XP", 11, "5", "1", "2600", 1},
        {"NT 5.0 server", NT, 5, 0, 1111, 2195, 3, "Windows 2000", 10, "5", "0", "2195", 3},
        {"NT 6.0", NT, 6, 0, 6002, 6002, 1, "Windows 2000", 10, "6", "0", "6002", 1},
        {"NT 6.1", NT, 6, 1, 7601, 7601, 1, "Windows XP", 11, "6", "1", "7601", 1},
        {"NT 10.0", NT, 10, 0, 19045, 19045, 1, "Windows 2000", 10, "10", "0", "19045", 1},
        {"NT 5.2", NT, 5, 2, 3790, 3790, 3, "[Unknown]", 12, "5", "2", "3790", 3},
        {"NT 6.2", NT, 6, 2, 9200, 9200, 1, "[Unknown]", 12, "6", "2", "9200", 1},
        // NT before 5: short record only, build is the unsigned low word.
        {"NT 4.0", NT, 4, 0, 1381, 7777, 1, "Windows NT 4.0", 9, "4", "0", "1381", 0},
        {"NT 4.0, high word set", NT, 4, 0, 0x0004F000, 7777, 1, "Windows NT 4.0", 9, "4", "0", "61440", 0},
        {"NT 3.0", NT, 3, 0, 0, 7777, 1, "Windows NT 3.0", 6, "3", "0", "0", 0},
        {"NT 3.1", NT, 3, 1, 511, 7777, 1, "Windows NT 3.1", 7, "3", "1", "511", 0},
        {"NT 3.51", NT, 3, 51, 1057, 7777, 1, "[Unknown]", 12, "3", "51", "1057", 0},
        {"NT 3.5", NT, 3, 50, 807, 7777, 1, "[Unknown]", 12, "3", "50", "807", 0},
        // 9x: build is the signed low word.
        {"95", Win9x, 4, 0, Build9x(4, 0, 950), 7777, 1, "Windows '95", 1, "4", "0", "950", 0},
        {"95 OSR 2", Win9x, 4, 0, Build9x(4, 0, 1111), 7777, 1, "Windows '95 OSR 2", 2, "4", "0", "1111", 0},
        {"98", Win9x, 4, 10, Build9x(4, 10, 1998), 7777, 1, "Windows '98", 3, "4", "10", "1998", 0},
        {"98 SE", Win9x, 4, 10, Build9x(4, 10, 2222), 7777, 1, "Windows '98 Release 2", 4, "4", "10", "2222", 0},
        {"ME", Win9x, 4, 90, Build9x(4, 90, 3000), 7777, 1, "Windows ME", 5, "4", "90", "3000", 0},
        {"9x 5.20", Win9x, 5, 20, Build9x(5, 20, 1), 7777, 1, "Windows ME", 5, "5", "20", "1", 0},
        {"98, negative low word", Win9x, 4, 10, Build9x(4, 10, 0x8000), 7777, 1, "Windows '98 Release 2", 4, "4",
         "10", "-32768", 0},
        {"95, low word FFFF", Win9x, 4, 0, Build9x(4, 0, 0xFFFF), 7777, 1, "Windows '95 OSR 2", 2, "4", "0", "-1",
         0},
        {"9x 4.5", Win9x, 4, 5, Build9x(4, 5, 100), 7777, 1, "[Unknown]", 12, "4", "5", "100", 0},
        {"9x 3.95", Win9x, 3, 95, Build9x(3, 95, 100), 7777, 1, "[Unknown]", 12, "3", "95", "100", 0},
        // Any other platform.
        {"platform 0", Win32s, 3, 10, 0x12345678, 7777, 1, "Win32s", 0, "3", "10", "305419896", 0},
        {"platform 3", 3, 5, 1, 42, 7777, 1, "Win32s", 0, "5", "1", "42", 0},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        OSVersionRecord shortRecord;
        shortRecord.PlatformId = c.platform;
        shortRecord.MajorVersion = c.major;
        shortRecord.MinorVersion = c.minor;
        shortRecord.BuildNumber = c.build;
        // Copied first, so platform and version agree in both records and only build and product
        // type can tell them apart.
        OSVersionRecord extendedRecord = shortRecord;
        extendedRecord.BuildNumber = c.extendedBuild;
        extendedRecord.ProductType = c.extendedProductType;

        // The provider is a temporary that ends with this statement, so the getters below cannot
        // depend on that object.
        const OSInfo info(FixedVersionProvider(shortRecord, extendedRecord));
        EXPECT_EQ(info.OSName(), c.osName);
        EXPECT_EQ(info.OSEnum(), c.osEnum);
        EXPECT_EQ(info.OSMajorVersion(), c.majorText);
        EXPECT_EQ(info.OSMinorVersion(), c.minorText);
        EXPECT_EQ(info.OSBuildNumber(), c.buildText);
        EXPECT_EQ(info.OSProductType(), c.productType);
    }
}

#ifndef _WIN32
TEST(OSInfo, ThisSystemNamesNoToolbarVersion)
{
    const OSInfo info;
    EXPECT_EQ(info.OSName(), "[Unknown]");
    // Together with the name "[Unknown]" this is the case in which the toolbar keeps its design
    // layout.
    EXPECT_EQ(info.OSEnum(), OSInfo::UnknownIndex);
}
#endif

}  // namespace
