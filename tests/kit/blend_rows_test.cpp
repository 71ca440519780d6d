// The glyph kernels, each held to the plain rule (combine in mode 3) whichever the processor
// would choose: the SSE2 one runs on a machine that has AVX2 too.
#include "core/blend_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/pixel.h"
#include "lehmer.h"

namespace {

using kit::detail::GlyphKernel;

TEST(GlyphKernels, EachGivesThePlainRulesPixels) {
    const struct {
        const char* name;
        GlyphKernel kernel;
    } kernels[] = {{"SSE2", GlyphKernel::Sse2}, {"AVX2", GlyphKernel::Avx2}};
    // Rows of dots: none, all, each end, alternate ones and a few more.
    const std::vector<uint8_t> rows = {0x00, 0xFF, 0x80, 0x01, 0xAA, 0x55, 0x3C, 0xC3, 0x18, 0x7E};
    const struct {
        uint32_t r, g, b, a;
    } tints[] = {{255, 255, 255, 255}, {0, 0, 0, 255},    {12, 200, 77, 128},
                 {255, 0, 128, 1},     {30, 60, 90, 254}, {200, 100, 50, 0}};
    const int stride = 11;  // pixels 8 to 10 of each row are not the glyph's
    const int count = int(rows.size());
    int ran = 0;
    for (const auto& k : kernels) {
        SCOPED_TRACE(k.name);
        for (const auto& t : tints) {
            SCOPED_TRACE(testing::Message()
                         << "tint " << t.r << ", " << t.g << ", " << t.b << " at alpha " << t.a);
            Lehmer random(t.r * 7 + t.a + 1);
            std::vector<uint32_t> before(size_t(stride) * count);
            for (uint32_t& px : before) px = uint32_t(random.step()) * 2654435761u;
            std::vector<uint32_t> want = before, got = before;
            for (int row = 0; row < count; ++row)
                for (int i = 0; i < 8; ++i)
                    if (rows[size_t(row)] & (0x80 >> i)) {
                        uint32_t& px = want[size_t(row) * stride + size_t(i)];
                        px = kit::detail::combine(px, t.r, t.g, t.b, t.a, 3);
                    }
            if (!kit::detail::blend_glyph_with(k.kernel, got.data(), stride, rows.data(), count,
                                               t.r, t.g, t.b, t.a))
                break;  // not on this build or processor
            ++ran;
            for (size_t p = 0; p < want.size(); ++p)
                ASSERT_EQ(got[p], want[p]) << "pixel " << p % stride << " of row " << p / stride;
        }
    }
#if defined(__SSE2__)
    EXPECT_GT(ran, 0) << "the SSE2 kernel did not run";
#endif
}

}  // namespace
