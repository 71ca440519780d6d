// An animated GIF written a frame at a time, for clips of a game's frames (replay_clip.h).
//
// Each frame after the first holds only the rectangle around the pixels that differ from what a
// viewer sees by then, the rest of the rectangle transparent, and is laid over the picture before
// it ("do not dispose"). Colours: each frame's own table holds exactly the colours of its changed
// pixels when they number 255 or fewer (one index is the transparent one); a frame with more is
// quantised (GifQuantizeBuffer) and holds only the pixels that changed in the game, so that the
// colours it could not give exactly do not spread into the frames after it. When a whole clip
// needs 255 colours or fewer, one global table serves every frame instead. The clip loops forever.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

class GifClip {
  public:
    GifClip() = default;
    GifClip(const GifClip&) = delete;
    GifClip& operator=(const GifClip&) = delete;
    ~GifClip();

    // Starts a clip of frames width × height in the file open at fd (closed by the clip from
    // here on), each pixel drawn scale × scale. False, with the cause in *why, when it cannot.
    bool open(int fd, int width, int height, int scale, std::string* why);
    // A frame, 0xAARRGGBB (alpha ignored), shown for delay hundredths of a second.
    bool add(const uint32_t* pixels, int delay, std::string* why);
    // Writes what is left and closes the file.
    bool finish(std::string* why);

    int frames() const { return int(exact_.size()); }
    int quantised() const { return quantised_; }
    // Per frame: the picture a viewer sees after it is the game's frame, every pixel.
    const std::vector<bool>& exact() const { return exact_; }
    bool global_palette() const { return global_; }

    // A frame to write: a rectangle of colours 0x00RRGGBB, kClear where the picture before shows.
    struct Part {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<uint32_t> colours;
        int delay = 0;
    };
    static constexpr uint32_t kClear = 0xFFFFFFFFu;

  private:
    class Colours;  // a small set of colours, each with its index
    bool write(const Part& part, const Colours* global);
    bool start_file(const std::vector<uint32_t>* palette);
    bool fail(std::string* why);

    GifFileType* gif_ = nullptr;
    int width_ = 0, height_ = 0, scale_ = 1;
    std::vector<uint32_t> seen_;  // what a viewer sees after the frames so far
    std::vector<uint32_t> last_;  // the game's last frame
    std::vector<bool> exact_;
    int quantised_ = 0;
    // Until the clip's colours pass 255, its frames wait here with their colours gathered, so
    // that they can share one table; past that, each is written as it comes with its own.
    bool started_ = false, global_ = false;
    std::vector<Part> waiting_;
    std::vector<uint32_t> clip_colours_;
};
