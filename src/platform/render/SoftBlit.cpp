#include "platform/render/SoftBlit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CB_SOFT_WIDE 1  // eight-pixel loops for processors that have them, chosen when running
#endif

namespace cb::soft {

namespace {

bool ProcessorHasWideLoops() {
#if defined(CB_SOFT_WIDE)
    __builtin_cpu_init();  // may run before the runtime's own start-up code has asked the processor
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool g_wide = ProcessorHasWideLoops();

// x / 255 rounded down, exact for every x up to 255 × 255 + 255.
inline unsigned Div255(unsigned x) {
    return (x + 1 + (x >> 8)) >> 8;
}

#if defined(__SSE2__)
// The same on eight 16-bit lanes.
inline __m128i Div255x8(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels (as 16-bit lanes b, g, r, a, b, g, r, a) tinted, faded, premultiplied and put over
// the two below them.
inline __m128i OverTinted(__m128i s, __m128i d, __m128i mod) {
    s = Div255x8(_mm_mullo_epi16(s, mod));
    // Each pixel's alpha in all four of its lanes, and 255 in the alpha lanes for the premultiply.
    __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i premul = _mm_or_si128(a, alphaLanes);
    const __m128i inva = _mm_sub_epi16(_mm_set1_epi16(255), a);
    s = Div255x8(_mm_mullo_epi16(s, premul));
    d = Div255x8(_mm_mullo_epi16(d, inva));
    return _mm_add_epi16(s, d);
}
#endif

#if defined(CB_SOFT_WIDE)
// The loops above eight pixels at a time; each returns how many pixels it did (a multiple of 8).
#define CB_WIDE __attribute__((target("avx2")))

CB_WIDE inline __m256i Div255x16(__m256i x) {
    const __m256i one = _mm256_set1_epi16(1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)), 8);
}

CB_WIDE inline __m256i EachAlpha(__m256i s16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)),
                                  _MM_SHUFFLE(3, 3, 3, 3));
}

// Four 16-bit lanes b, g, r, a repeated.
CB_WIDE inline __m256i Lanes(unsigned b, unsigned g, unsigned r, unsigned a) {
    return _mm256_set1_epi64x(
        static_cast<long long>(uint64_t{a} << 48 | uint64_t{r} << 32 | uint64_t{g} << 16 | b));
}

CB_WIDE int RowTintedWide(uint32_t* dst, const uint32_t* src, int n, Tint t) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i mod = Lanes(t.b, t.g, t.r, t.a), alphaLanes = Lanes(0, 0, 0, 255);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    auto over = [&](__m256i s16, __m256i d16) CB_WIDE {
        s16 = Div255x16(_mm256_mullo_epi16(s16, mod));
        const __m256i a = EachAlpha(s16);
        s16 = Div255x16(_mm256_mullo_epi16(s16, _mm256_or_si256(a, alphaLanes)));
        return _mm256_add_epi16(s16, Div255x16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(full, a))));
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_testz_si256(s, alphaMask)) continue;  // all eight clear
        __m256i* dp = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(dp);
        _mm256_storeu_si256(
            dp, _mm256_packus_epi16(over(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                    over(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero))));
    }
    return i;
}

CB_WIDE int RowPlainWide(uint32_t* dst, const uint32_t* src, int n) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i alphaLanes = Lanes(0, 0, 0, 255);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    auto over = [&](__m256i s16, __m256i d16) CB_WIDE {
        const __m256i a = EachAlpha(s16);
        const __m256i sm = _mm256_srli_epi16(_mm256_mullo_epi16(s16, _mm256_or_si256(a, alphaLanes)), 8);
        return _mm256_add_epi16(sm, _mm256_srli_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(full, a)), 8));
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_testz_si256(s, alphaMask)) continue;  // all eight clear
        __m256i* dp = reinterpret_cast<__m256i*>(dst + i);
        if (_mm256_testc_si256(s, alphaMask)) {  // all eight opaque
            _mm256_storeu_si256(dp, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(dp);
        const __m256i alpha = _mm256_and_si256(s, alphaMask);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero), solid = _mm256_cmpeq_epi32(alpha, alphaMask);
        __m256i out = _mm256_packus_epi16(over(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                          over(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
        out = _mm256_blendv_epi8(out, d, clear);
        out = _mm256_blendv_epi8(out, s, solid);
        _mm256_storeu_si256(dp, out);
    }
    return i;
}

CB_WIDE int FillWide(uint32_t* p, int n, unsigned inva, const unsigned add[4]) {
    const __m256i zero = _mm256_setzero_si256(), inv = _mm256_set1_epi16(static_cast<short>(inva));
    const __m256i addv = Lanes(add[0], add[1], add[2], add[3]);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* dp = reinterpret_cast<__m256i*>(p + i);
        const __m256i d = _mm256_loadu_si256(dp);
        const __m256i lo =
            _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv)), addv);
        const __m256i hi =
            _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv)), addv);
        _mm256_storeu_si256(dp, _mm256_packus_epi16(lo, hi));
    }
    return i;
}
#undef CB_WIDE
#else
int RowTintedWide(uint32_t*, const uint32_t*, int, Tint) {
    return 0;
}
int RowPlainWide(uint32_t*, const uint32_t*, int) {
    return 0;
}
int FillWide(uint32_t*, int, unsigned, const unsigned*) {
    return 0;
}
#endif

inline uint32_t OverTinted1(uint32_t s, uint32_t d, const unsigned mod[4]) {
    const unsigned a = Div255((s >> 24) * mod[3]), inva = 255u - a;
    const unsigned b = Div255(Div255((s & 0xFF) * mod[0]) * a);
    const unsigned g = Div255(Div255(((s >> 8) & 0xFF) * mod[1]) * a);
    const unsigned r = Div255(Div255(((s >> 16) & 0xFF) * mod[2]) * a);
    const unsigned db = b + Div255(inva * (d & 0xFF));
    const unsigned dg = g + Div255(inva * ((d >> 8) & 0xFF));
    const unsigned dr = r + Div255(inva * ((d >> 16) & 0xFF));
    const unsigned da = a + Div255(inva * (d >> 24));
    return db | dg << 8 | dr << 16 | da << 24;
}

// A row of `n` pixels tinted and blended over `dst`: the rounding of SDL's modulating blitters
// (used for any tinted or faded draw, and for every stretched one).
void RowTinted(uint32_t* dst, const uint32_t* src, int n, Tint t) {
    const unsigned mod[4] = {t.b, t.g, t.r, t.a};
    int i = g_wide ? RowTintedWide(dst, src, n, t) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i modv = _mm_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Nothing to add where all four are fully transparent.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero)) == 0xFFFF) continue;
        __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(dp);
        const __m128i lo = OverTinted(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), modv);
        const __m128i hi = OverTinted(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), modv);
        _mm_storeu_si128(dp, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        if (src[i] >> 24) dst[i] = OverTinted1(src[i], dst[i], mod);
}

// A row blended untinted, unstretched: the rounding of SDL's per-pixel-alpha blitter (a shift by
// 8 in place of the division; fully opaque pixels are copied, fully clear ones leave what is below).
inline uint32_t OverPlain1(uint32_t s, uint32_t d) {
    const unsigned a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const unsigned inva = 255u - a;
    const unsigned b = ((s & 0xFF) * a >> 8) + ((d & 0xFF) * inva >> 8);
    const unsigned g = (((s >> 8) & 0xFF) * a >> 8) + (((d >> 8) & 0xFF) * inva >> 8);
    const unsigned r = (((s >> 16) & 0xFF) * a >> 8) + (((d >> 16) & 0xFF) * inva >> 8);
    const unsigned da = (a * 255 >> 8) + ((d >> 24) * inva >> 8);
    return b | g << 8 | r << 16 | da << 24;
}

void RowPlain(uint32_t* dst, const uint32_t* src, int n) {
    int i = g_wide ? RowPlainWide(dst, src, n) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero), solid = _mm_cmpeq_epi32(alpha, alphaMask);
        const int clearBits = _mm_movemask_epi8(clear), solidBits = _mm_movemask_epi8(solid);
        if (clearBits == 0xFFFF) continue;
        __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
        if (solidBits == 0xFFFF) {
            _mm_storeu_si128(dp, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(dp);
        auto over = [&](__m128i s16, __m128i d16) {
            __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i sm = _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(a, alphaLanes)), 8);
            const __m128i dm = _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), 8);
            return _mm_add_epi16(sm, dm);
        };
        __m128i out = _mm_packus_epi16(over(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                       over(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        // Clear pixels leave what is below, solid ones replace it.
        out = _mm_or_si128(_mm_andnot_si128(clear, out), _mm_and_si128(clear, d));
        out = _mm_or_si128(_mm_andnot_si128(solid, out), _mm_and_si128(solid, s));
        _mm_storeu_si128(dp, out);
    }
#endif
    for (; i < n; ++i) dst[i] = OverPlain1(src[i], dst[i]);
}

// A row copied (replacing what is below), its colour multiplied by the tint's.
void RowCopy(uint32_t* dst, const uint32_t* src, int n, Tint t) {
    if (t.r == 255 && t.g == 255 && t.b == 255) {
        std::copy(src, src + n, dst);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        dst[i] = Div255((s & 0xFF) * t.b) | Div255(((s >> 8) & 0xFF) * t.g) << 8 |
                 Div255(((s >> 16) & 0xFF) * t.r) << 16 | (s & 0xFF000000u);
    }
}

// A row added onto what is below (colour × alpha, each channel capped; the alpha below stays).
void RowAdd(uint32_t* dst, const uint32_t* src, int n, Tint t) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i modv = _mm_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto added = [&](__m128i s16) {
        s16 = Div255x8(_mm_mullo_epi16(s16, modv));
        __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        return Div255x8(_mm_mullo_epi16(s16, a));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero)) == 0xFFFF) continue;
        __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(dp);
        const __m128i add = _mm_andnot_si128(alphaMask, _mm_packus_epi16(added(_mm_unpacklo_epi8(s, zero)),
                                                                         added(_mm_unpackhi_epi8(s, zero))));
        _mm_storeu_si128(dp, _mm_adds_epu8(d, add));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t s = src[i], d = dst[i];
        const unsigned a = Div255((s >> 24) * t.a);
        const unsigned b = std::min(255u, Div255(Div255((s & 0xFF) * t.b) * a) + (d & 0xFF));
        const unsigned g = std::min(255u, Div255(Div255(((s >> 8) & 0xFF) * t.g) * a) + ((d >> 8) & 0xFF));
        const unsigned r = std::min(255u, Div255(Div255(((s >> 16) & 0xFF) * t.r) * a) + ((d >> 16) & 0xFF));
        dst[i] = b | g << 8 | r << 16 | (d & 0xFF000000u);
    }
}

// How a row is put down: copied, added, or blended with one of the two roundings.
enum class RowKind { Copy, Add, Plain, Tinted };

void Row(uint32_t* dst, const uint32_t* src, int n, Tint t, RowKind kind) {
    switch (kind) {
        case RowKind::Copy:
            RowCopy(dst, src, n, t);
            break;
        case RowKind::Add:
            RowAdd(dst, src, n, t);
            break;
        case RowKind::Plain:
            RowPlain(dst, src, n);
            break;
        case RowKind::Tinted:
            RowTinted(dst, src, n, t);
            break;
    }
}

// Source columns (or rows) of a stretch from `srcLen` onto `dstLen` pixels: SDL's 16.16 stepping
// from the middle of the first step.
void StretchSteps(int srcLen, int dstLen, std::vector<int>& out) {
    out.resize(static_cast<size_t>(dstLen));
    const uint32_t inc = (static_cast<uint32_t>(srcLen) << 16) / static_cast<uint32_t>(dstLen);
    uint32_t pos = inc / 2;
    for (int i = 0; i < dstLen; ++i, pos += inc) out[static_cast<size_t>(i)] = static_cast<int>(pos >> 16);
}

// Draws rows [0, to.h) of the stretch of `from` onto `to`, but only the pixels inside `cut` (a
// part of `to`), sampling as if the whole of `to` were drawn.
void Stretch(const Target& target, const Picture& p, const RectI& from, const RectI& to, const RectI& cut,
             Tint t, RowKind kind) {
    thread_local std::vector<int> xs, ys;
    thread_local std::vector<uint32_t> row;
    StretchSteps(from.w, to.w, xs);
    StretchSteps(from.h, to.h, ys);
    const int x0 = cut.x - to.x, n = cut.w;
    row.resize(static_cast<size_t>(n));
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        const uint32_t* s =
            p.pixels + static_cast<ptrdiff_t>(from.y + ys[static_cast<size_t>(y - to.y)]) * p.pitch + from.x;
        for (int i = 0; i < n; ++i) row[static_cast<size_t>(i)] = s[xs[static_cast<size_t>(x0 + i)]];
        Row(target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + cut.x, row.data(), n, t, kind);
    }
}

RowKind KindOf(Mix mix, Tint tint, bool unstretchedBlit) {
    // An untinted blend put down unstretched takes SDL's per-pixel-alpha blitter; every other
    // blend its modulating one.
    return mix == Mix::Copy                 ? RowKind::Copy
           : mix == Mix::Add                ? RowKind::Add
           : tint.none() && unstretchedBlit ? RowKind::Plain
                                            : RowKind::Tinted;
}

bool Inside(const Target& target, const RectI& r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= target.width && r.y + r.h <= target.height;
}

}  // namespace

void UseWideLoops(bool on) {
    g_wide = on && ProcessorHasWideLoops();
}

bool WideLoops() {
    return g_wide;
}

bool Intersect(const RectI& a, const RectI& b, RectI* out) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return false;
    *out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void BlendPicture(const Target& target, const RectI& clip, const Picture& p, const RectI& from,
                  const RectI& to, Tint tint, Mix mix) {
    if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0 || (tint.a == 0 && mix != Mix::Copy)) return;
    RectI cut;
    if (!Intersect(to, clip, &cut)) return;
    const RowKind kind = KindOf(mix, tint, true);
    if (from.w == to.w && from.h == to.h) {
        // Unstretched: a straight copy of the overlapping part.
        for (int y = cut.y; y < cut.y + cut.h; ++y) {
            const uint32_t* s =
                p.pixels + static_cast<ptrdiff_t>(from.y + y - to.y) * p.pitch + from.x + (cut.x - to.x);
            Row(target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + cut.x, s, cut.w, tint, kind);
        }
        return;
    }
    if (!Inside(target, to)) {
        // Off an edge of the picture: stretched whole first, then the visible part put down
        // unstretched.
        Stretch(target, p, from, to, cut, tint, kind);
        return;
    }
    // Inside the picture but cut by the clip: the source part is cut in proportion, both rounded
    // to whole pixels, and that part stretched onto the cut — as SDL does, so the samples shift a
    // little against an uncut draw.
    const double scaleW = static_cast<double>(to.w) / from.w, scaleH = static_cast<double>(to.h) / from.h;
    double sx0 = from.x, sy0 = from.y, sx1 = from.x + from.w, sy1 = from.y + from.h;
    double dx0 = to.x - clip.x, dy0 = to.y - clip.y, dx1 = dx0 + to.w, dy1 = dy0 + to.h;
    if (dx0 < 0) {
        sx0 -= dx0 / scaleW;
        dx0 = 0;
    }
    if (dx1 > clip.w) {
        sx1 -= (dx1 - clip.w) / scaleW;
        dx1 = clip.w;
    }
    if (dy0 < 0) {
        sy0 -= dy0 / scaleH;
        dy0 = 0;
    }
    if (dy1 > clip.h) {
        sy1 -= (dy1 - clip.h) / scaleH;
        dy1 = clip.h;
    }
    dx0 += clip.x, dx1 += clip.x, dy0 += clip.y, dy1 += clip.y;
    RectI src{static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)),
              static_cast<int>(std::round(sx1 - sx0)), static_cast<int>(std::round(sy1 - sy0))};
    RectI dst{static_cast<int>(std::round(dx0)), static_cast<int>(std::round(dy0)),
              static_cast<int>(std::round(dx1 - dx0)), static_cast<int>(std::round(dy1 - dy0))};
    if (!Intersect(src, {0, 0, p.width, p.height}, &src)) return;
    if (!Intersect(dst, clip, &dst)) return;
    Stretch(target, p, src, dst, dst, tint, KindOf(mix, tint, false));
}

bool StretchesWhole(const Target& target, const RectI& clip, const RectI& to) {
    RectI cut;
    return !Inside(target, to) || (Intersect(to, clip, &cut) && cut == to);
}

void StretchOnto(const Picture& p, const RectI& from, int w, int h, uint32_t* out) {
    thread_local std::vector<int> xs, ys;
    StretchSteps(from.w, w, xs);
    StretchSteps(from.h, h, ys);
    for (int y = 0; y < h; ++y, out += w) {
        const uint32_t* s =
            p.pixels + static_cast<ptrdiff_t>(from.y + ys[static_cast<size_t>(y)]) * p.pitch + from.x;
        for (int x = 0; x < w; ++x) out[x] = s[xs[static_cast<size_t>(x)]];
    }
}

void BlendStretched(const Target& target, const RectI& clip, const Picture& stretched, const RectI& to,
                    Tint tint, Mix mix) {
    if (to.w <= 0 || to.h <= 0 || (tint.a == 0 && mix != Mix::Copy)) return;
    RectI cut;
    if (!Intersect(to, clip, &cut)) return;
    // Off an edge SDL puts its stretched copy down unstretched; inside, it blends while stretching.
    const RowKind kind = KindOf(mix, tint, !Inside(target, to));
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        const uint32_t* s =
            stretched.pixels + static_cast<ptrdiff_t>(y - to.y) * stretched.pitch + (cut.x - to.x);
        Row(target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + cut.x, s, cut.w, tint, kind);
    }
}

void BlendFill(const Target& target, const RectI& area, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (a == 0 || area.w <= 0 || area.h <= 0) return;
    // dst = colour × alpha + dst × (1 − alpha), every channel rounded down.
    const unsigned inva = 255u - a;
    const unsigned add[4] = {Div255(b * a), Div255(g * a), Div255(r * a), a};
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i inv = _mm_set1_epi16(static_cast<short>(inva));
    const __m128i addv =
        _mm_set_epi16(static_cast<short>(add[3]), static_cast<short>(add[2]), static_cast<short>(add[1]),
                      static_cast<short>(add[0]), static_cast<short>(add[3]), static_cast<short>(add[2]),
                      static_cast<short>(add[1]), static_cast<short>(add[0]));
#endif
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* p = target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + area.x;
        int i = g_wide ? FillWide(p, area.w, inva, add) : 0;
#if defined(__SSE2__)
        for (; i + 4 <= area.w; i += 4) {
            __m128i* dp = reinterpret_cast<__m128i*>(p + i);
            const __m128i d = _mm_loadu_si128(dp);
            const __m128i lo =
                _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv)), addv);
            const __m128i hi =
                _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv)), addv);
            _mm_storeu_si128(dp, _mm_packus_epi16(lo, hi));
        }
#endif
        for (; i < area.w; ++i) {
            const uint32_t d = p[i];
            p[i] = (Div255((d & 0xFF) * inva) + add[0]) | (Div255(((d >> 8) & 0xFF) * inva) + add[1]) << 8 |
                   (Div255(((d >> 16) & 0xFF) * inva) + add[2]) << 16 |
                   (Div255((d >> 24) * inva) + add[3]) << 24;
        }
    }
}

}  // namespace cb::soft
