// Sparse images: the runs of pixels that differ from a ground colour, and their cross-fade.
#include "kit/sparse_image.h"

#include <algorithm>

#include "core/blend_rows.h"
#include "core/internal.h"
#include "core/pixel.h"
#include "kit/draw.h"

namespace kit {

namespace {

// Runs inside the picture, in order and apart, their pixels in the vector: a sparse image can be
// put together by hand, so drawing checks what it relies on.
bool well_formed(const SparseImage& image) {
    if (image.width <= 0 || image.height <= 0 || image.width > max_image_side ||
        image.height > max_image_side)
        return false;
    int64_t end = 0;  // where the last run ended, counted over the whole picture
    for (const SparseImage::Run& run : image.runs) {
        if (run.length <= 0 || run.x < 0 || run.y < 0 || run.y >= image.height ||
            int64_t{run.x} + run.length > image.width || run.first > image.pixels.size() ||
            image.pixels.size() - run.first < size_t(run.length))
            return false;
        const int64_t start = int64_t{run.y} * image.width + run.x;
        if (start < end) return false;
        end = start + run.length;
    }
    return true;
}

// The span of one row that a run of either image covers, with the runs touching it.
struct Span {
    int y = 0, x0 = 0, x1 = 0;
    size_t from_begin = 0, from_end = 0, to_begin = 0, to_end = 0;
};

// The next span from the runs at i and j on (both advanced past it); false when both are done.
// Runs of the two images that overlap or touch make one span.
bool next_span(const SparseImage& from, size_t& i, const SparseImage& to, size_t& j, Span& span) {
    auto before = [](const SparseImage::Run& a, const SparseImage::Run& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    };
    const bool from_left = i < from.runs.size(), to_left = j < to.runs.size();
    if (!from_left && !to_left) return false;
    const SparseImage::Run& first =
        !to_left || (from_left && before(from.runs[i], to.runs[j])) ? from.runs[i] : to.runs[j];
    span = {first.y, first.x, first.x, i, i, j, j};
    for (bool grew = true; grew;) {
        grew = false;
        for (auto [runs, at] : {std::pair{&from.runs, &i}, std::pair{&to.runs, &j}}) {
            while (*at < runs->size() && (*runs)[*at].y == span.y && (*runs)[*at].x <= span.x1) {
                span.x1 = std::max(span.x1, (*runs)[*at].x + (*runs)[*at].length);
                ++*at;
                grew = true;
            }
        }
    }
    span.from_end = i;
    span.to_end = j;
    return true;
}

// Appends the pixels of one image along a span: its ground, with its runs copied in.
void append_span(const SparseImage& image, size_t begin, size_t end, const Span& span,
                 std::vector<uint32_t>& out) {
    const size_t at = out.size();
    out.resize(at + size_t(span.x1 - span.x0), image.ground);
    for (size_t k = begin; k < end; ++k) {
        const SparseImage::Run& run = image.runs[k];
        std::copy_n(image.pixels.begin() + ptrdiff_t(run.first), run.length,
                    out.begin() + ptrdiff_t(at + size_t(run.x - span.x0)));
    }
}

}  // namespace

SparseImageRef sparse_image(const Image& image, uint32_t ground) {
    auto sparse = std::make_shared<SparseImage>();
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < size_t(image.width) * size_t(image.height))
        return sparse;
    sparse->width = image.width;
    sparse->height = image.height;
    sparse->handle_x = image.handle_x;
    sparse->handle_y = image.handle_y;
    sparse->ground = ground;
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* row = &image.pixels[size_t(y) * image.width];
        for (int x = 0; x < image.width;) {
            if (row[x] == ground) {
                ++x;
                continue;
            }
            SparseImage::Run run{x, y, 0, sparse->pixels.size()};
            while (x < image.width && row[x] != ground) sparse->pixels.push_back(row[x++]);
            run.length = x - run.x;
            sparse->runs.push_back(run);
        }
    }
    return sparse;
}

ImageRef full_image(const SparseImage& image) {
    if (!well_formed(image)) return create_image(0, 0);
    ImageRef full = create_image(image.width, image.height);
    if (full->width == 0) return full;
    full->handle_x = image.handle_x;
    full->handle_y = image.handle_y;
    std::fill(full->pixels.begin(), full->pixels.end(), image.ground);
    for (const SparseImage::Run& run : image.runs)
        std::copy_n(image.pixels.begin() + ptrdiff_t(run.first), run.length,
                    full->pixels.begin() + ptrdiff_t(size_t(run.y) * image.width + run.x));
    return full;
}

void draw_cross_fade(const SparseImage& from, const SparseImage& to, double t, int x, int y) {
    const int bw = back_buffer_width(), bh = back_buffer_height();
    const bool covers_buffer = from.width == bw && from.height == bh && to.width == bw &&
                               to.height == bh && int64_t{x} == from.handle_x &&
                               int64_t{y} == from.handle_y && to.handle_x == from.handle_x &&
                               to.handle_y == from.handle_y;
    const bool white = color_red() == 255 && color_green() == 255 && color_blue() == 255;
    uint32_t clear = 0;
    if (!covers_buffer || !white || detail::effective_mode(blend_mode()) != ALPHABLEND ||
        !well_formed(from) || !well_formed(to) || !detail::take_pending_clear(&clear)) {
        draw_cross_fade(*full_image(from), *full_image(to), t, x, y);
        return;
    }
    uint32_t* dst = detail::back_buffer_pixels();
    const uint32_t a = detail::alpha_to_byte(1 - t), b = detail::alpha_to_byte(t);
    // Where both show their ground every pixel comes out the same: worked out once, then filled.
    uint32_t rest = 0;
    detail::cross_fade_row(&rest, &from.ground, &to.ground, 1, a, b, &clear);
    detail::fill_pixels(dst, size_t(bw) * size_t(bh), rest);
    // The spans' pixels are gathered, blended in one call and put in place: a star is a few
    // pixels, and a call per star would cost more than its blending.
    // Kept from frame to frame, so that a frame allocates nothing.
    static std::vector<Span> spans;
    static std::vector<uint32_t> from_pixels, to_pixels, blended;
    spans.clear();
    from_pixels.clear();
    to_pixels.clear();
    size_t i = 0, j = 0;
    for (Span span; next_span(from, i, to, j, span);) {
        spans.push_back(span);
        append_span(from, span.from_begin, span.from_end, span, from_pixels);
        append_span(to, span.to_begin, span.to_end, span, to_pixels);
    }
    blended.resize(from_pixels.size());
    detail::cross_fade_row(blended.data(), from_pixels.data(), to_pixels.data(),
                           int(blended.size()), a, b, &clear);
    auto next = blended.begin();
    for (const Span& span : spans) {
        std::copy_n(next, span.x1 - span.x0, dst + size_t(span.y) * bw + span.x0);
        next += span.x1 - span.x0;
    }
}

}  // namespace kit
