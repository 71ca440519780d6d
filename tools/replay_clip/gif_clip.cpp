// The GIF clip's frames: what changed, its colours, and the file giflib writes.
#include "gif_clip.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

// At most 255 colours, each with its index (the order they came in): one frame's or one clip's.
class GifClip::Colours {
  public:
    // False when colour would be the 256th: the last index is kept for the transparent pixels.
    bool add(uint32_t colour) {
        // The slot found holds either this colour or kClear, so a colour already in the set still
        // succeeds when the set is full.
        size_t at = find_slot(colour);
        if (slots_[at] == colour) return true;
        if (list_.size() == 255) return false;
        slots_[at] = colour;
        index_[at] = uint8_t(list_.size());
        list_.push_back(colour);
        return true;
    }
    // Meaningful only for a colour that was added: for another, the probe ends at an empty slot,
    // whose index is 0.
    uint8_t index(uint32_t colour) const { return index_[find_slot(colour)]; }
    const std::vector<uint32_t>& list() const { return list_; }

  private:
    static constexpr size_t kSlots = 1024;  // four times what it holds: short probes
    size_t find_slot(uint32_t colour) const {
        // The shift keeps the top 10 bits of the 32-bit product, 0 to 1023, which is a valid slot.
        // With at most 255 slots taken, the probe always meets an empty one.
        size_t at = (colour * 0x9E3779B1u) >> 22;
        while (slots_[at] != colour && slots_[at] != kClear) at = (at + 1) % kSlots;
        return at;
    }
    std::vector<uint32_t> slots_ = std::vector<uint32_t>(kSlots, kClear);
    std::vector<uint8_t> index_ = std::vector<uint8_t>(kSlots);
    std::vector<uint32_t> list_;
};

namespace {

// A colour table of at least count entries, as GIF wants it: a power of two, 2 to 256.
ColorMapObject* colour_map(const std::vector<uint32_t>& colours, int count) {
    // 201 colours need 8 bits, so the table gets 256 entries; those past the given colours stay
    // black. The caller frees the map.
    std::vector<GifColorType> entries(size_t(1) << GifBitSize(std::max(count, 2)));
    for (size_t i = 0; i < colours.size(); ++i)
        entries[i] = {GifByteType(colours[i] >> 16), GifByteType(colours[i] >> 8),
                      GifByteType(colours[i])};
    return GifMakeMapObject(int(entries.size()), entries.data());
}

}  // namespace

GifClip::~GifClip() {
    int error = 0;
    // Reached with gif_ set only when the clip was given up before finish; closing it also closes
    // the file descriptor.
    if (gif_) EGifCloseFile(gif_, &error);
}

// Returns false in every case, so that callers can report the cause and leave in one statement.
bool GifClip::fail(std::string* why) {
    if (why) *why = GifErrorString(gif_ ? gif_->Error : E_GIF_ERR_WRITE_FAILED);
    return false;
}

bool GifClip::open(int fd, int width, int height, int scale, std::string* why) {
    int error = 0;
    gif_ = EGifOpenFileHandle(fd, &error);
    if (!gif_) {
        // The descriptor belongs to the clip from the call on, even when opening fails, so the
        // caller must not close it again.
        close(fd);
        if (why) *why = GifErrorString(error);
        return false;
    }
    // Transparency, delays and looping are extensions of GIF89a, so the version is set before
    // anything is written.
    EGifSetGifVersion(gif_, true);
    width_ = width;
    height_ = height;
    scale_ = scale;
    return true;
}

bool GifClip::add(const uint32_t* pixels, int delay, std::string* why) {
    const size_t count = size_t(width_) * size_t(height_);
    std::vector<uint32_t> now(pixels, pixels + count);
    // Without alpha a pixel can never equal kClear, which marks empty slots and transparent
    // pixels.
    for (uint32_t& pixel : now) pixel &= 0xFFFFFF;
    const bool first = exact_.empty();
    // No pixel equals kClear, so the whole first frame counts as changed.
    if (first) seen_.assign(count, kClear);

    // The pixels a viewer sees otherwise than the game drew them, with their colours when they
    // fit; else only those the game changed since its last frame.
    std::vector<uint32_t> changed;
    Colours colours;
    auto gather = [&](const std::vector<uint32_t>& before) {
        changed.clear();
        colours = Colours();
        bool fit = true;
        for (size_t i = 0; i < count; ++i) {
            if (now[i] == before[i]) continue;
            changed.push_back(uint32_t(i));
            if (fit) fit = colours.add(now[i]);
        }
        return fit;
    };
    bool exact_colours = gather(seen_);
    // Comparing with last_ leaves alone the pixels an earlier frame gave only roughly. If 300
    // colours differ from seen_ but 40 from last_, those 40 are written exactly and the older
    // differences stay. On the first frame last_ is still empty and cannot be compared.
    if (!exact_colours && !first) exact_colours = gather(last_);

    Part part;
    part.delay = delay;
    if (changed.empty()) {
        part.width = part.height = 1;  // nothing changed: a clear pixel keeps the time
    } else {
        // The bounds start inside out, so the first changed pixel sets all four. In a frame 320
        // wide, index 650 is column 10, row 2.
        int left = width_, top = height_, right = 0, bottom = 0;
        for (uint32_t i : changed) {
            int x = int(i % uint32_t(width_)), y = int(i / uint32_t(width_));
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        part.left = left, part.top = top;
        // Both edges are included: columns 10 to 14 make a width of 5.
        part.width = right - left + 1, part.height = bottom - top + 1;
    }
    // Pixels of the rectangle that did not change stay kClear and let the picture below show.
    part.colours.assign(size_t(part.width) * size_t(part.height), kClear);
    auto in_part = [&](uint32_t i) {
        return size_t(int(i / uint32_t(width_)) - part.top) * size_t(part.width) +
               size_t(int(i % uint32_t(width_)) - part.left);
    };
    if (exact_colours) {
        for (uint32_t i : changed) part.colours[in_part(i)] = now[i];
    } else {
        const size_t n = changed.size();
        // The quantiser wants separate channels, and gets the changed pixels alone as an image of
        // n by 1, so unchanged ones take no share of the palette.
        std::vector<GifByteType> red(n), green(n), blue(n), out(n);
        for (size_t k = 0; k < n; ++k) {
            uint32_t c = now[changed[k]];
            red[k] = GifByteType(c >> 16), green[k] = GifByteType(c >> 8), blue[k] = GifByteType(c);
        }
        GifColorType map[256];
        // One less than a full table, to leave an index for the transparent pixels.
        int size = 255;
        if (GifQuantizeBuffer(unsigned(n), 1, &size, red.data(), green.data(), blue.data(),
                              out.data(), map) == GIF_ERROR) {
            if (why) *why = "the frame's colours could not be quantised";
            return false;
        }
        for (size_t k = 0; k < n; ++k) {
            const GifColorType& c = map[out[k]];
            part.colours[in_part(changed[k])] =
                uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | uint32_t(c.Blue);
        }
        ++quantised_;
    }
    // Taken from the part and not from now, so that seen_ keeps the quantised colours and a later
    // frame can find and correct them.
    for (uint32_t i : changed) seen_[i] = part.colours[in_part(i)];
    // Compares the whole picture, so a frame with exact colours still counts as inexact while
    // older quantised pixels remain.
    exact_.push_back(seen_ == now);
    last_ = std::move(now);

    if (!started_) {
        // The clip's colours so far, with this frame's: while they fit, the frame waits.
        std::vector<uint32_t> mine = exact_colours ? colours.list() : std::vector<uint32_t>{};
        if (!exact_colours) {
            Colours quantised;
            for (uint32_t c : part.colours)
                if (c != kClear) quantised.add(c);
            mine = quantised.list();
        }
        // set_union needs both inputs sorted; clip_colours_ is itself such a union and so already
        // is.
        std::sort(mine.begin(), mine.end());
        std::vector<uint32_t> both;
        std::set_union(clip_colours_.begin(), clip_colours_.end(), mine.begin(), mine.end(),
                       std::back_inserter(both));
        // 200 colours and 80 more with 40 shared make 240, and the frame waits; with 10 shared
        // they make 270, and the file starts without a global table.
        if (both.size() <= 255) {
            clip_colours_ = std::move(both);
            waiting_.push_back(std::move(part));
            return true;
        }
        if (!start_file(nullptr)) return fail(why);
        // The waiting frames go first and in order, since each is laid over the picture the ones
        // before it leave.
        for (const Part& waiting : waiting_)
            if (!write(waiting, nullptr)) return fail(why);
        waiting_.clear();
        clip_colours_.clear();
    }
    return write(part, nullptr) || fail(why);
}

bool GifClip::finish(std::string* why) {
    if (!started_) {
        global_ = true;
        Colours table;
        // Added in the order of the palette given to start_file, so that each index here names the
        // same entry in the file's global table.
        for (uint32_t c : clip_colours_) table.add(c);
        if (!start_file(&clip_colours_)) return fail(why);
        for (const Part& waiting : waiting_)
            if (!write(waiting, &table)) return fail(why);
        waiting_.clear();
    }
    int error = 0;
    int done = EGifCloseFile(gif_, &error);
    // Cleared whether or not closing succeeded, so that the destructor does not close it a second
    // time.
    gif_ = nullptr;
    if (done == GIF_ERROR) {
        if (why) *why = GifErrorString(error);
        return false;
    }
    return true;
}

// Must run once, before any write. A null palette means no global table, and then each part has to
// bring its own.
bool GifClip::start_file(const std::vector<uint32_t>* palette) {
    started_ = true;
    ColorMapObject* map =
        palette ? colour_map(*palette, int(palette->size()) + 1) : nullptr;  // and the clear one
    int done = EGifPutScreenDesc(gif_, width_ * scale_, height_ * scale_, 8, 0, map);
    if (map) GifFreeMapObject(map);
    if (done == GIF_ERROR) return false;
    // Loop forever: the application extension browsers and viewers read, a count of 0.
    static const GifByteType kName[] = "NETSCAPE2.0";
    static const GifByteType kLoop[] = {1, 0, 0};
    // The blocks have to follow in this order, and the first that fails stops the rest. The name
    // is 11 bytes without its closing zero.
    return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif_, 11, kName) != GIF_ERROR &&
           EGifPutExtensionBlock(gif_, 3, kLoop) != GIF_ERROR &&
           EGifPutExtensionTrailer(gif_) != GIF_ERROR;
}

bool GifClip::write(const Part& part, const Colours* global) {
    Colours local;
    bool clear = false;
    for (uint32_t c : part.colours) {
        if (c == kClear)
            clear = true;
        else if (!global)
            local.add(c);  // a part holds 255 colours at most
    }
    const Colours& table = global ? *global : local;
    // The transparent index comes right after the last colour, which is why a table never holds
    // more than 255.
    const int clear_index = int(table.list().size());

    GraphicsControlBlock control{};
    // Leaves the picture in place for the next part, which holds only what differs from it.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = part.delay;
    control.TransparentColor = clear ? clear_index : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    // A graphics control block applies to the image that follows it, so it goes before the image
    // description.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
        return false;

    // The transparent entry is counted only when used: 4 colours need a table of 4, or of 8 with a
    // clear pixel.
    ColorMapObject* map = global ? nullptr : colour_map(local.list(), clear_index + clear);
    int done = EGifPutImageDesc(gif_, part.left * scale_, part.top * scale_, part.width * scale_,
                                part.height * scale_, false, map);
    if (map) GifFreeMapObject(map);
    if (done == GIF_ERROR) return false;
    std::vector<GifPixelType> line(size_t(part.width) * size_t(scale_));
    for (int y = 0; y < part.height; ++y) {
        const uint32_t* row = &part.colours[size_t(y) * size_t(part.width)];
        for (int x = 0; x < part.width; ++x) {
            GifPixelType index = row[x] == kClear ? GifPixelType(clear_index) : table.index(row[x]);
            std::fill_n(&line[size_t(x) * size_t(scale_)], scale_, index);
        }
        // At scale 2 a row of 3 pixels becomes a line of 6 indices, written twice.
        for (int repeat = 0; repeat < scale_; ++repeat)
            if (EGifPutLine(gif_, line.data(), int(line.size())) == GIF_ERROR) return false;
    }
    return true;
}
