/*
 * Converts between WAV bytes and sample data. ParseWav walks the RIFF chunks until it meets the
 * sample data, and needs the format chunk first because the frame count comes from the block size
 * found there. ReadWavMono16 relies on the offset and frame count it returns, so its loop does no
 * bounds checks of its own. EncodeWavMono16 goes the other way, writing a 44-byte header and then
 * the samples. No state is kept between calls.
 */
#include "platform/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace cb {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Little-endian whatever the host's byte order, and at any alignment: the bytes 0x34 0x12 give
// 0x1234.
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 does not
// fit in a signed int.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// A null `error` drops the message. The callers here ignore the returned false and return nullopt
// themselves.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

std::optional<WavInfo> ParseWav(std::span<const uint8_t> bytes, std::string* error) {
    const size_t size = bytes.size();
    const uint8_t* p = bytes.data();
    // The length test comes first so that the tag comparisons stay inside the span. The size field
    // at offset 4 is not read; the span's own length is the limit.
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        Fail(error, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    WavInfo info;
    bool haveFormat = false;
    uint16_t blockAlign = 0;
    size_t pos = 12;
    // Stops when fewer than 8 bytes are left, too few for a chunk's tag and size.
    while (pos + 8 <= size) {
        const uint8_t* chunk = p + pos;
        const uint32_t chunkSize = Read32(chunk + 4);
        const size_t body = pos + 8;
        const bool isData = std::memcmp(chunk, "data", 4) == 0;
        // The loop condition keeps body <= size, so the subtraction cannot wrap, whereas adding
        // chunkSize to body could where size_t is 32 bits. With 100 bytes and a body at 44, a
        // claim of 60 fails because 56 remain. This applies to skipped chunks too.
        if (chunkSize > size - body) {
            Fail(error,
                 fmt::format("the '{}' chunk claims {} bytes but only {} remain (file cut off)",
                             std::string(reinterpret_cast<const char*>(chunk), 4), chunkSize, size - body));
            return std::nullopt;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) {
                Fail(error, "the format chunk is too short");
                return std::nullopt;
            }
            const uint8_t* f = p + body;
            uint16_t format = Read16(f);
            info.channels = Read16(f + 2);
            // A rate of 2^31 or more turns negative here and is then refused by the range check
            // below.
            info.sampleRate = static_cast<int>(Read32(f + 4));
            blockAlign = Read16(f + 12);
            info.bitsPerSample = Read16(f + 14);
            if (format == kFormatExtensible) {
                if (chunkSize < 40) {
                    Fail(error, "the extensible format chunk is too short");
                    return std::nullopt;
                }
                format = Read16(f + 24);  // first two bytes of the sub-format GUID
            }
            if (format == kFormatPcm) {
                info.encoding = WavEncoding::Pcm;
                if (info.bitsPerSample != 8 && info.bitsPerSample != 16 && info.bitsPerSample != 24 &&
                    info.bitsPerSample != 32) {
                    Fail(error, fmt::format("unsupported PCM sample size of {} bits", info.bitsPerSample));
                    return std::nullopt;
                }
            } else if (format == kFormatFloat) {
                info.encoding = WavEncoding::Float;
                if (info.bitsPerSample != 32 && info.bitsPerSample != 64) {
                    Fail(error, fmt::format("unsupported float sample size of {} bits", info.bitsPerSample));
                    return std::nullopt;
                }
            } else {
                Fail(error, fmt::format("unsupported sample format {} (only PCM and float)", format));
                return std::nullopt;
            }
            if (info.channels < 1 || info.channels > 8) {
                Fail(error, fmt::format("unsupported channel count {}", info.channels));
                return std::nullopt;
            }
            if (info.sampleRate < 1000 || info.sampleRate > 384000) {
                Fail(error, fmt::format("implausible sample rate {}", info.sampleRate));
                return std::nullopt;
            }
            // Two channels of 16 bits need a block size of 4. As channels and bits have been
            // checked by now, a match also means blockAlign is not zero, which the division in the
            // data branch depends on.
            if (blockAlign != info.channels * info.bitsPerSample / 8) {
                Fail(error, fmt::format("block size {} does not match {} channels of {} bits", blockAlign,
                                        info.channels, info.bitsPerSample));
                return std::nullopt;
            }
            haveFormat = true;
        } else if (isData) {
            if (!haveFormat) {
                Fail(error, "the data chunk comes before the format chunk");
                return std::nullopt;
            }
            // Rounds down to whole frames: 10 bytes with a block size of 4 give 2 frames and a
            // dataSize of 8.
            info.frames = chunkSize / blockAlign;
            info.dataOffset = body;
            info.dataSize = static_cast<size_t>(info.frames) * blockAlign;
            return info;
        }
        // A 5-byte chunk with its body at 20 puts the next header at 26. This may step past the
        // end when the final pad byte is absent, which just ends the loop.
        pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to an even size
    }
    Fail(error, haveFormat ? "no data chunk" : "no format chunk");
    return std::nullopt;
}

std::optional<std::vector<float>> ReadWavMono16(std::span<const uint8_t> bytes, std::string* error) {
    std::optional<WavInfo> info = ParseWav(bytes, error);
    if (!info) return std::nullopt;
    if (info->encoding != WavEncoding::Pcm || info->bitsPerSample != 16) {
        Fail(error, "not a 16-bit PCM clip");
        return std::nullopt;
    }
    std::vector<float> out;
    out.reserve(info->frames);
    // Steps over whole frames, so the other channels are skipped rather than mixed in.
    const size_t stride = static_cast<size_t>(info->channels) * 2;
    for (uint64_t i = 0; i < info->frames; ++i) {
        const uint8_t* s = bytes.data() + info->dataOffset + i * stride;
        // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so exactly -1, while
        // the highest value, 32767, stays just under 1.
        out.push_back(static_cast<int16_t>(Read16(s)) / 32768.0f);
    }
    return out;
}

std::vector<uint8_t> EncodeWavMono16(const std::vector<float>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // Counts what follows the first 8 bytes: 4 for the WAVE tag, 24 for the format chunk, 8 for
    // the data header, then the samples. Three samples give 36 + 6 = 42. Two bytes per sample keep
    // the data even, so no pad byte is needed.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, kFormatPcm);
    Put16(out, 1);  // channels
    Put32(out, static_cast<uint32_t>(sampleRate));
    Put32(out, static_cast<uint32_t>(sampleRate) * 2);  // bytes per second
    Put16(out, 2);                                      // bytes per frame
    Put16(out, 16);                                     // bits per sample
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : samples) {
        // NaN and both infinities become silence; clamp alone would let NaN through to the integer
        // conversion.
        float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps +1 within int16_t, so -1 is written as -32767. 0.5 gives 16383.5,
        // which rounds to 16384 and reads back as exactly 0.5.
        auto v = static_cast<int16_t>(std::lround(c * 32767.0f));
        Put16(out, static_cast<uint16_t>(v));
    }
    return out;
}

}  // namespace cb
