// PNG and JPEG decoding to 32-bit ARGB pixels (0xAARRGGBB, row 0 at the top, rows packed).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

// Pictures larger than this on either side are refused (nothing the game draws comes close).
const int kMaxImageSide = 8192;

bool IsPng(const void* data, size_t size);
bool IsJpeg(const void* data, size_t size);

// Decodes a PNG (palette, grey, 16-bit, tRNS, interlaced) or a baseline/progressive JPEG.
// On failure returns false and, when error is given, a short reason.
// With `edge`, a side that is not a power of two is followed by one transparent column (row) of
// texels, as a texture of the picture's own size wants it for filtering at its right (bottom)
// edge: rows are then EdgeSize(width) texels apart, EdgeSize(height) of them.
bool DecodeImage(const void* data, size_t size, int* width, int* height, std::vector<uint32_t>* argb,
                 std::string* error = nullptr, bool edge = false);

// A side with its transparent edge: one more where it is not a power of two.
inline int EdgeSize(int side) { return side > 0 && (side & (side - 1)) ? side + 1 : side; }

// What the w x h texels at the top left of rows `pitch` apart show (x0, y0, x1, y1 each, an empty
// rectangle all zeros): `opaque` a largest rectangle of opaque ones, `seen` the bounds of those
// not wholly transparent. Returns whether every texel is opaque.
bool OpaqueBounds(const uint32_t* argb, int w, int h, int pitch, int opaque[4], int seen[4]);

// The next level of a mip chain of a w x h picture whose sides are powers of two: each texel of
// the max(w / 2, 1) x max(h / 2, 1) result is the mean of the 2 x 2 texels it covers (2 x 1 or
// 1 x 2 at a side of one), per channel: the pair of each row averaged, then the two rows, each
// average rounded half up (the order and rounding of a bilinear blit at 8 bits).
void HalveImage(const uint32_t* src, int w, int h, uint32_t* dst);

// A picture decoded with its edge (DecodeImage with `edge`) and scanned (OpaqueBounds), or why
// it could not be decoded.
struct DecodedImage {
    bool ok = false;
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;   // rows EdgeSize(w) texels apart
    std::string why;
    int opaque[4] = {0, 0, 0, 0}, seen[4] = {0, 0, 0, 0};
    bool allOpaque = false;
    void Decode(const void* data, size_t size);
};

// Picture files decoded ahead on two worker threads, in the order they were added; the workers
// touch nothing but the files' bytes (malloc memory the queue takes over and frees).
class ImageQueue {
public:
    ImageQueue();
    ~ImageQueue();   // waits for the pictures being decoded; the rest are dropped
    ImageQueue(const ImageQueue&) = delete;
    ImageQueue& operator=(const ImageQueue&) = delete;

    void Add(const char* name, void* data, size_t size);
    // The picture of the first file of that name, once decoded (here, when no worker has begun
    // it yet); false when there is none. Files added before it are dropped: their loads went
    // another way or never came.
    bool Take(const char* name, DecodedImage* out);
    // Files added and neither taken nor dropped.
    size_t Waiting();

private:
    static const int kWorkers = 2;
    struct Job {
        std::string name;
        void* data = nullptr;
        size_t size = 0;
        bool started = false, done = false;   // under m_
        DecodedImage result;                  // the worker's until done
    };
    static void Run(Job* job);
    void Work();

    std::mutex m_;
    std::condition_variable cv_;   // a file added, a picture done, the end
    std::deque<std::shared_ptr<Job>> jobs_;
    std::vector<std::thread> workers_;
    bool stop_ = false;
};

}  // namespace plat
