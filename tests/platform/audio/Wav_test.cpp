// WAV files: what tools/sfx writes, and what the game accepts or rejects when it reads a clip.
#include "platform/audio/Wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace cb {
namespace {

// Reads four bytes, lowest first. The top byte is cast before the shift because it would otherwise
// be promoted to a signed int, which a value of 0x80 or more shifted by 24 does not fit. The
// caller makes sure that at + 3 is inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Overwrites bytes in place, lowest first, and never grows the vector: 200 is stored as C8 00 00
// 00.
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
std::string Tag(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

TEST(Wav, EncodedFileHasTheCanonicalHeader) {
    // The last two samples lie outside -1..1 to exercise the clamping.
    std::vector<float> samples = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -7.0f};
    std::vector<uint8_t> wav = EncodeWavMono16(samples, 22050);

    // Stops the test on a wrong size, since the reads below index without a bounds check. Six
    // samples make 44 + 12 = 56 bytes.
    ASSERT_EQ(wav.size(), 44u + samples.size() * 2);
    EXPECT_EQ(Tag(wav, 0), "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 56 - 8 = 48.
    EXPECT_EQ(U32(wav, 4), wav.size() - 8);
    EXPECT_EQ(Tag(wav, 8), "WAVE");
    EXPECT_EQ(Tag(wav, 12), "fmt ");
    EXPECT_EQ(U32(wav, 16), 16u);
    EXPECT_EQ(U16(wav, 20), 1);           // PCM
    EXPECT_EQ(U16(wav, 22), 1);           // mono
    EXPECT_EQ(U32(wav, 24), 22050u);      // rate
    EXPECT_EQ(U32(wav, 28), 22050u * 2);  // bytes per second
    EXPECT_EQ(U16(wav, 32), 2);           // bytes per frame
    EXPECT_EQ(U16(wav, 34), 16);          // bits
    EXPECT_EQ(Tag(wav, 36), "data");
    EXPECT_EQ(U32(wav, 40), samples.size() * 2);
    // Out-of-range samples are clamped, not wrapped.
    EXPECT_EQ(static_cast<int16_t>(U16(wav, 44 + 2 * 1)), 32767);
    // Full scale is the same in both directions, so -1 becomes -32767 and -32768 is not used.
    EXPECT_EQ(static_cast<int16_t>(U16(wav, 44 + 2 * 2)), -32767);
    EXPECT_EQ(static_cast<int16_t>(U16(wav, 44 + 2 * 4)), 32767);
    EXPECT_EQ(static_cast<int16_t>(U16(wav, 44 + 2 * 5)), -32767);
}

TEST(Wav, ParseGivesFormatAndLengthAndReadsSamplesBack) {
    std::vector<float> samples(11025, 0.25f);
    // Differs from the rest, so that reading back from a wrong offset is noticed.
    samples[0] = -0.5f;
    std::vector<uint8_t> wav = EncodeWavMono16(samples, 22050);
    std::string error;
    auto info = ParseWav(wav, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->encoding, WavEncoding::Pcm);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sampleRate, 22050);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_EQ(info->frames, 11025u);
    // The offset points at the first sample, past the 8-byte header of the data chunk that starts
    // at 36.
    EXPECT_EQ(info->dataOffset, 44u);
    EXPECT_DOUBLE_EQ(info->Duration(), 0.5);

    auto back = ReadWavMono16(wav, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->size(), samples.size());
    // One 16-bit step is about 0.00003, so the tolerance leaves room for rounding but not for a
    // wrong scale.
    EXPECT_NEAR((*back)[0], -0.5f, 1e-4);
    EXPECT_NEAR((*back)[100], 0.25f, 1e-4);
}

TEST(Wav, SkipsUnknownChunksIncludingOddSizedOnes) {
    std::vector<uint8_t> plain = EncodeWavMono16(std::vector<float>(8, 0.1f), 8000);
    // RIFF header, then a 3-byte "LIST" chunk (padded to 4), then the original fmt and data chunks.
    std::vector<uint8_t> wav(plain.begin(), plain.begin() + 12);
    // The size field says 3 and does not count the padding byte, yet the chunk takes 8 + 3 + 1 =
    // 12 bytes. A reader that missed the padding would look for the next chunk one byte too early.
    const char list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    wav.insert(wav.end(), list, list + sizeof(list));
    wav.insert(wav.end(), plain.begin() + 12, plain.end());
    Set32(wav, 4, static_cast<uint32_t>(wav.size() - 8));
    std::string error;
    auto info = ParseWav(wav, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->frames, 8u);
    EXPECT_EQ(info->dataOffset, 44u + 12u);
}

TEST(Wav, ReadsStereoFloatAndExtensibleFormats) {
    // 4 frames of stereo 32-bit float.
    std::vector<uint8_t> wav = EncodeWavMono16(std::vector<float>(16, 0.0f), 48000);  // 32 data bytes
    // Only the header is rewritten. The 32 data bytes, all zero, are then read as 32 / (2 channels
    // x 4 bytes) = 4 frames, and the block size and byte rate are changed to agree with that.
    Set16(wav, 20, 3);
    Set16(wav, 22, 2);
    Set32(wav, 28, 48000 * 8);
    Set16(wav, 32, 8);
    Set16(wav, 34, 32);
    auto info = ParseWav(wav);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->encoding, WavEncoding::Float);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->frames, 4u);
    EXPECT_FALSE(ReadWavMono16(wav)) << "only 16-bit PCM is read back as samples";

    // The same mono 16-bit clip written with an extensible format chunk (40 bytes, PCM sub-format).
    std::vector<uint8_t> plain = EncodeWavMono16(std::vector<float>(6, 0.0f), 8000);
    // Keeps everything up to the end of the 16-byte format chunk: 12 + 8 + 16 = 36. The 24 bytes
    // added below bring that chunk to the 40 set here.
    std::vector<uint8_t> ext(plain.begin(), plain.begin() + 36);
    Set32(ext, 16, 40);
    // This tag says that the real format number stands in the sub-format further on.
    Set16(ext, 20, 0xFFFE);
    std::vector<uint8_t> extra(24, 0);
    extra[0] = 22;  // cbSize
    extra[2] = 16;  // valid bits
    extra[8] = 1;   // sub-format GUID starts with the format number (PCM)
    ext.insert(ext.end(), extra.begin(), extra.end());
    ext.insert(ext.end(), plain.begin() + 36, plain.end());
    Set32(ext, 4, static_cast<uint32_t>(ext.size() - 8));
    std::string error;
    auto extInfo = ParseWav(ext, &error);
    ASSERT_TRUE(extInfo) << error;
    EXPECT_EQ(extInfo->frames, 6u);
    EXPECT_EQ(extInfo->bitsPerSample, 16);
}

TEST(Wav, RejectsDamagedFilesWithAReason) {
    // 200 data bytes, 244 in all. Each case below damages its own copy, so the other cases do not
    // see the change.
    const std::vector<uint8_t> good = EncodeWavMono16(std::vector<float>(100, 0.0f), 8000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a RIFF/WAVE file"});
    {
        auto b = good;
        std::memcpy(b.data() + 8, "AVI ", 4);
        cases.push_back({"another RIFF type", b, "not a RIFF/WAVE file"});
    }
    {
        auto b = good;
        b.resize(b.size() - 10);  // the data chunk still claims 200 bytes
        cases.push_back({"cut off", b, "file cut off"});
    }
    {
        auto b = good;
        // Ends the file right after the format chunk. The RIFF size still says 236, but the reason
        // given has to be the absent chunk.
        b.resize(36);
        cases.push_back({"no data chunk", b, "no data chunk"});
    }
    {
        auto b = good;
        // Under another name the format chunk is skipped like any unknown one, so the data chunk
        // is met with no format known.
        std::memcpy(b.data() + 12, "junk", 4);
        cases.push_back({"no format chunk", b, "data chunk comes before the format chunk"});
    }
    {
        auto b = good;
        Set16(b, 20, 2);  // ADPCM
        cases.push_back({"compressed", b, "unsupported sample format 2"});
    }
    {
        auto b = good;
        // The block size of 2 no longer fits 12 bits either, so this also fixes the order of the
        // checks: the sample size is judged before the block size. The case with no channels
        // depends on the same order.
        Set16(b, 34, 12);
        cases.push_back({"odd sample size", b, "unsupported PCM sample size of 12 bits"});
    }
    {
        auto b = good;
        Set16(b, 22, 0);
        cases.push_back({"no channels", b, "unsupported channel count 0"});
    }
    {
        auto b = good;
        Set32(b, 24, 0);
        cases.push_back({"no rate", b, "implausible sample rate 0"});
    }
    {
        auto b = good;
        // One channel of 16 bits needs 2 bytes per frame.
        Set16(b, 32, 4);
        cases.push_back({"wrong block size", b, "block size 4 does not match 1 channels of 16 bits"});
    }
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseWav(c.bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace cb
