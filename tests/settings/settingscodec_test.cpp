/*
 * Pins the byte layout of a settings record and the rules for its texts. A record is 2360 bytes:
 * little-endian floats up to 2232, two 16-bit numbers up to 2236, then six texts, each after its
 * 16-bit byte count, and zeros to the end. Encoding is compared with fixed bytes, decoding is run
 * on encoded and on hand-made records, and damaged input must leave the caller's record alone. The
 * named texts are converted to code page 936 when stored.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "settings/settingsfile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

SettingsRecord ExampleRecord()
{
    SettingsRecord record;
    record.FrequencyList[0] = 50.0f;
    record.FrequencyList[1] = 60.0f;
    record.FrequencyList[2] = -1.0f;
    record.DiodeDropList[0] = 0.7f;
    record.CapacitanceList[0] = 2200.0f;
    // Index 100 is the last element of this list, so its bytes at 2228 end just where the fixed
    // part's 16-bit numbers begin.
    record.OutputCurrentList[100] = 1.5f;
    record.ApplicationType = -1;
    record.DiodeSelectMode = 0;
    record.DiodeSeriesName = "1N4000系列";
    record.RectifierCircuitName = "桥式整流_电容滤波";
    record.RegulatorCircuitName = "";
    return record;
}

struct ByteCase {
    const char* name;
    std::size_t offset;
    Bytes expected;
    friend void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }
};

class EncodedBytesTest : public testing::TestWithParam<ByteCase> {};

TEST_P(EncodedBytesTest, MatchesTheFileLayout)
{
    const ByteCase& c = GetParam();
    const EncodedSettings encoded = EncodeSettingsRecord(ExampleRecord());
    ASSERT_EQ(encoded.status, SettingsFileStatus::Ok);
    // Must stop the test here: the iterators below would otherwise be formed past the end of the
    // encoded bytes.
    ASSERT_LE(c.offset + c.expected.size(), encoded.bytes.size());
    const Bytes actual(encoded.bytes.begin() + static_cast<std::ptrdiff_t>(c.offset),
                       encoded.bytes.begin() + static_cast<std::ptrdiff_t>(c.offset + c.expected.size()));
    EXPECT_EQ(actual, c.expected);
}

// Floats are stored low byte first: 50.0f is 0x42480000 and appears as 00 00 48 42. Text offsets
// follow from the counts before them. The two empty reserved texts take 2236 to 2239, the series
// name has its count at 2240 and 10 bytes, so the next count is at 2252; with 17 bytes that text
// ends at 2271. Two empty counts and the filler are zeros up to 2360.
INSTANTIATE_TEST_SUITE_P(
    SettingsCodec, EncodedBytesTest,
    testing::Values(
        ByteCase{"Frequency50", 0, {0x00, 0x00, 0x48, 0x42}},
        ByteCase{"Frequency60", 4, {0x00, 0x00, 0x70, 0x42}},
        ByteCase{"EndMarkMinusOne", 8, {0x00, 0x00, 0x80, 0xBF}},
        ByteCase{"DiodeDropListAt204", 200, {0x00, 0x00, 0x00, 0x00, 0x33, 0x33, 0x33, 0x3F}},
        ByteCase{"CapacitanceListAt1020", 1020, {0x00, 0x80, 0x09, 0x45}},
        ByteCase{"LastCurrentElementAt2228", 2228, {0x00, 0x00, 0xC0, 0x3F}},
        ByteCase{"ApplicationTypeMinusOne", 2232, {0xFF, 0xFF}},
        ByteCase{"DiodeSelectModeZero", 2234, {0x00, 0x00}},
        ByteCase{"EmptyReservedTexts", 2236, {0x00, 0x00, 0x00, 0x00}},
        ByteCase{"DiodeSeries", 2240, {0x0A, 0x00, '1', 'N', '4', '0', '0', '0', 0xCF, 0xB5, 0xC1, 0xD0}},
        ByteCase{"RectifierCircuitName", 2252,
                 {0x11, 0x00, 0xC7, 0xC5, 0xCA, 0xBD, 0xD5, 0xFB, 0xC1, 0xF7, 0x5F, 0xB5, 0xE7, 0xC8,
                  0xDD, 0xC2, 0xCB, 0xB2, 0xA8}},
        ByteCase{"EmptyLastTextsThenZeroFiller", 2271, Bytes(2360 - 2271, 0x00)}),
    [](const testing::TestParamInfo<ByteCase>& info) { return std::string(info.param.name); });

TEST(SettingsCodec, DecodesWhatItEncodes)
{
    const SettingsRecord original = ExampleRecord();
    const EncodedSettings encoded = EncodeSettingsRecord(original);
    ASSERT_EQ(encoded.status, SettingsFileStatus::Ok);
    SettingsRecord decoded;
    // Differs from the -1 in the original, so a decoder that left this field out would fail the
    // comparison.
    decoded.ApplicationType = 0;
    ASSERT_EQ(DecodeSettingsRecord(encoded.bytes, decoded), SettingsFileStatus::Ok);
    EXPECT_EQ(decoded, original);
}

// A record of 2360 bytes whose texts start with the given bytes at 2236.
Bytes RecordWithTextBytes(const Bytes& texts)
{
    // The given bytes may number at most 124, the room from 2236 to 2360; the copy below does not
    // check this.
    Bytes bytes(SettingsRecordBytes, 0x00);
    bytes[0] = 0x00;
    bytes[1] = 0x00;
    bytes[2] = 0x48;
    bytes[3] = 0x42;  // FrequencyList element 0 = 50
    std::copy(texts.begin(), texts.end(), bytes.begin() + 2236);
    return bytes;
}

struct DamagedCase {
    const char* name;
    Bytes bytes;
    friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedRecordTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedRecordTest, IsRefusedAndLeavesTheRecordAlone)
{
    // The buffer holds exactly the case's bytes, so any read past them is a
    // read outside the buffer (and shows under a memory checker).
    const Bytes& bytes = GetParam().bytes;
    // Starts with recognisable contents instead of an empty record, so that a decoder that fills
    // fields before it finds the damage is caught.
    SettingsRecord record = ExampleRecord();
    EXPECT_EQ(DecodeSettingsRecord(bytes, record), SettingsFileStatus::Damaged);
    EXPECT_EQ(record, ExampleRecord());
}

// The text area has 124 bytes. A first count of 123 needs 125 with the count itself. A count of
// 122 uses up all 124 and leaves no room for the second count. In LastTextOverruns six counts take
// 12 bytes, which leaves 112 for a text that claims 113.
INSTANTIATE_TEST_SUITE_P(
    SettingsCodec, DamagedRecordTest,
    testing::Values(
        DamagedCase{"Empty", {}},
        DamagedCase{"OneByteShort", Bytes(SettingsRecordBytes - 1, 0x00)},
        DamagedCase{"FixedPartOnly", Bytes(2236, 0x00)},
        DamagedCase{"HugeFirstCount", RecordWithTextBytes({0xFF, 0xFF})},
        DamagedCase{"FirstTextOneBytePastTheEnd", RecordWithTextBytes({123, 0})},
        DamagedCase{"SecondCountHasNoRoom", RecordWithTextBytes({122, 0})},
        DamagedCase{"FourthCountHasNoRoom", [] {
                        // The first text and its count fill 120 bytes, and two empty counts fill
                        // the last four. The fourth count would start at 2360, just past the
                        // record.
                        Bytes texts(2 + 118 + 2 + 2, 0x41);
                        texts[0] = 118;
                        texts[1] = 0;
                        texts[120] = texts[121] = texts[122] = texts[123] = 0;
                        return RecordWithTextBytes(texts);
                    }()},
        DamagedCase{"LastTextOverruns", RecordWithTextBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 113, 0})}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// The six texts in file order, as the file holds them (code page 936 bytes).
struct TextsCase {
    const char* name;
    std::string reserved1, reserved2, diodeSeries, rectifier, regulator, reserved3;
    SettingsFileStatus expected;
    friend void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.name; }
};

class TextLengthTest : public testing::TestWithParam<TextsCase> {};

// The limit follows from the layout: 2360 - 2236 leaves 124 bytes, and six counts of two bytes
// leave 112 for the texts together, however they are shared out.
TEST_P(TextLengthTest, OneHundredTwelveBytesFitAndNoMore)
{
    const TextsCase& c = GetParam();
    SettingsRecord record;
    record.ReservedText1 = c.reserved1;
    record.ReservedText2 = c.reserved2;
    // The three names are held as UTF-8 in the record and converted by the encoder, while the
    // reserved texts are passed on as raw bytes.
    record.DiodeSeriesName = c.diodeSeries;
    record.RectifierCircuitName = c.rectifier;
    record.RegulatorCircuitName = c.regulator;
    record.ReservedText3 = c.reserved3;

    const EncodedSettings encoded = EncodeSettingsRecord(record);
    EXPECT_EQ(encoded.status, c.expected);
    if (c.expected == SettingsFileStatus::Ok) {
        SettingsRecord decoded;
        ASSERT_EQ(DecodeSettingsRecord(encoded.bytes, decoded), SettingsFileStatus::Ok);
        EXPECT_EQ(decoded, record);
    }
}

const std::string Series = "1N4000系列";                   // 10 bytes in code page 936
const std::string Rectifier = "桥式整流_电容滤波";           // 17 bytes
const std::string Regulator = "桥式整流电容滤波稳压(±)";     // 24 bytes

// The three names need 10 + 17 + 24 = 51 bytes, so 61 reserved bytes reach 112 exactly and 31 + 31
// make 113. A failure of conversion has its own status, apart from the one for length.
INSTANTIATE_TEST_SUITE_P(
    SettingsCodec, TextLengthTest,
    testing::Values(
        TextsCase{"ReservedOnly112", std::string(112, 'a'), "", "", "", "", "",
                  SettingsFileStatus::Ok},
        TextsCase{"ReservedOnly113", std::string(100, 'a'), "", "", "", "", std::string(13, 'b'),
                  SettingsFileStatus::TextsTooLong},
        // The limit counts code page 936 bytes: these names are longer in UTF-8.
        TextsCase{"NamesAndReserved112", std::string(61, 'r'), "", Series, Rectifier, Regulator, "",
                  SettingsFileStatus::Ok},
        TextsCase{"NamesAndReserved113", "", std::string(31, 'r'), Series, Rectifier, Regulator,
                  std::string(31, 's'), SettingsFileStatus::TextsTooLong},
        TextsCase{"LongestOwnTexts", "", "", Series, Rectifier, Regulator, "", SettingsFileStatus::Ok},
        TextsCase{"MicroSignHasNoForm", "", "", "10µF", Rectifier, Regulator, "",
                  SettingsFileStatus::NotEncodable}),
    [](const testing::TestParamInfo<TextsCase>& info) { return std::string(info.param.name); });

// Hand-made file texts: reserved texts keep their bytes, the named texts are
// read leniently.
struct ReadTextCase {
    const char* name;
    std::string stored;
    std::string diodeSeriesName;
    friend void PrintTo(const ReadTextCase& c, std::ostream* os) { *os << c.name; }
};

class NamedTextReadTest : public testing::TestWithParam<ReadTextCase> {};

TEST_P(NamedTextReadTest, NeverFailsTheRead)
{
    const ReadTextCase& c = GetParam();
    // Two empty reserved texts, then the count of the series name. The count's high byte is fixed
    // at 0, so the stored text must stay below 256 bytes. Three more empty counts follow the text.
    Bytes texts = {0, 0, 0, 0, static_cast<std::uint8_t>(c.stored.size()), 0};
    texts.insert(texts.end(), c.stored.begin(), c.stored.end());
    texts.insert(texts.end(), {0, 0, 0, 0, 0, 0});
    SettingsRecord record;
    ASSERT_EQ(DecodeSettingsRecord(RecordWithTextBytes(texts), record), SettingsFileStatus::Ok);
    EXPECT_EQ(record.DiodeSeriesName, c.diodeSeriesName);
    // A bad byte has become a question mark, which code page 936 can hold, so reading a spoiled
    // name does not block later saving.
    EXPECT_EQ(EncodeSettingsRecord(record).status, SettingsFileStatus::Ok) << "the record stays saveable";
}

// In CutCharacterAtEnd the text ends by its count right after the lead byte; the zero that follows
// belongs to the next count and must not be taken as a trail byte.
INSTANTIATE_TEST_SUITE_P(
    SettingsCodec, NamedTextReadTest,
    testing::Values(
        ReadTextCase{"Valid", "1N5400\xCF\xB5\xC1\xD0", "1N5400系列"},
        ReadTextCase{"BadByteInside", "\xB6\xA8\xFF\xD6\xC6", "定?制"},
        ReadTextCase{"CutCharacterAtEnd", "1N\xCF", "1N?"}),
    [](const testing::TestParamInfo<ReadTextCase>& info) { return std::string(info.param.name); });

}  // namespace
