/*
 * Turns PNG and JPEG bytes into rows of 0xAARRGGBB pixels, measures where those pixels are opaque
 * or visible, halves pictures, and decodes pictures ahead on worker threads. The leading bytes
 * choose the decoder, and both decoders leave library errors by longjmp to one cleanup path that
 * empties the result on failure. A decoded picture is then scanned once for its opaque and visible
 * rectangles. The queue guards its jobs with one mutex and one condition variable; whoever marks a
 * job started, a worker or the taker, decodes it outside the lock.
 */
#include "engine/platform/Image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace plat {

// The size test comes first because the signature check reads eight bytes.
bool IsPng(const void* data, size_t size) {
    return size >= 8 && png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) == 0;
}

// Matches the start-of-image marker FF D8 and the FF that opens the next marker.
bool IsJpeg(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
}

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Since pos never passes size, the subtraction cannot wrap, whereas pos + n could. png_error does
// not return, so a short read copies nothing.
void PngRead(png_structp png, png_bytep out, png_size_t n) {
    PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->pos) png_error(png, "truncated data");
    memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

// libpng requires that an error handler not return. The message goes to the string in DecodePng,
// which outlives the jump back to its setjmp.
void PngError(png_structp png, png_const_charp msg) {
    std::string* err = static_cast<std::string*>(png_get_error_ptr(png));
    if (err) *err = msg ? msg : "PNG error";
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

bool DecodePng(const void* data, size_t size, int* width, int* height, std::vector<uint32_t>* argb,
               std::string* error, bool edge) {
    std::string err;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource src{static_cast<const uint8_t*>(data), size, 0};
    // Everything touched after setjmp and read after a longjmp lives outside this frame.
    std::vector<png_bytep>* rows = new std::vector<png_bytep>();
    volatile bool ok = false;   // set inside the setjmp block, read after a longjmp
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &src, PngRead);
        // Makes libpng itself refuse larger headers while it reads them, before any pixel memory
        // is taken.
        png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
        png_read_info(png, info);
        png_uint_32 w = png_get_image_width(png, info);
        png_uint_32 h = png_get_image_height(png, info);
        int color = png_get_color_type(png, info);
        if (w == 0 || h == 0 || w > (png_uint_32)kMaxImageSide || h > (png_uint_32)kMaxImageSide)
            png_error(png, "bad picture size");
        png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
        png_set_strip_16(png);
        if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        // Adds an opaque alpha byte only to pixels without alpha; those that have it, from the
        // file or from tRNS, keep theirs.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);  // B, G, R, A bytes: 0xAARRGGBB on a little-endian machine
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        // The row pointers below allow four bytes a pixel, so a longer row would run into the next
        // one or past the buffer. The size is right only after png_read_update_info has applied
        // the conversions above.
        if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row size");
        // Rows go straight to their place in the result.
        const size_t pitch = edge ? size_t(EdgeSize(int(w))) : w;
        // With edge set, rows lie EdgeSize(w) pixels apart and whatever lies outside the picture
        // stays zero, that is transparent.
        argb->assign(pitch * (edge ? size_t(EdgeSize(int(h))) : h), 0);
        rows->resize(h);
        for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = reinterpret_cast<png_bytep>(argb->data() + size_t(y) * pitch);
        png_read_image(png, rows->data());
        *width = int(w);
        *height = int(h);
        ok = true;
    }
    // Reached both after a full decode and after a longjmp, so the structs and the row list are
    // freed once on either path.
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;
    if (!ok) {
        argb->clear();
        if (error) *error = err.empty() ? "PNG error" : err;
    }
    return ok;
}

// mgr must stay the first member: JpegErrorExit gets a pointer to it from cinfo->err and casts
// that back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. The text is formatted before the
// jump, while cinfo still describes the error.
void JpegErrorExit(j_common_ptr cinfo) {
    JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->text);
    longjmp(e->jump, 1);
}

void JpegOutput(j_common_ptr) {}

bool DecodeJpeg(const void* data, size_t size, int* width, int* height, std::vector<uint32_t>* argb,
                std::string* error, bool edge) {
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    jerr.text[0] = 0;
    // The error manager has to be in place before jpeg_create_decompress, which can already report
    // errors through it.
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = JpegErrorExit;
    jerr.mgr.output_message = JpegOutput;
    std::vector<uint8_t>* line = new std::vector<uint8_t>();
    bool ok = false;
    if (setjmp(jerr.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, static_cast<const unsigned char*>(const_cast<void*>(data)), (unsigned long)size);
        jpeg_read_header(&cinfo, TRUE);
        if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > (JDIMENSION)kMaxImageSide ||
            cinfo.image_height > (JDIMENSION)kMaxImageSide) {
            snprintf(jerr.text, sizeof jerr.text, "bad picture size");
        } else {
            // Must be set between reading the header and starting the decompression; it gives
            // three bytes a pixel for grey files too, as the loop below expects.
            cinfo.out_color_space = JCS_RGB;
            jpeg_start_decompress(&cinfo);
            int w = int(cinfo.output_width), h = int(cinfo.output_height);
            const size_t pitch = edge ? size_t(EdgeSize(w)) : size_t(w);
            argb->assign(pitch * size_t(edge ? EdgeSize(h) : h), 0);
            line->resize(size_t(w) * 3);
            while (cinfo.output_scanline < cinfo.output_height) {
                unsigned char* row = line->data();
                // Read before the call, because jpeg_read_scanlines advances output_scanline.
                int y = int(cinfo.output_scanline);
                jpeg_read_scanlines(&cinfo, &row, 1);
                uint32_t* out = argb->data() + size_t(y) * pitch;
                for (int x = 0; x < w; ++x)
                    out[x] = 0xFF000000u | (uint32_t(row[3 * x]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x + 2];
            }
            jpeg_finish_decompress(&cinfo);
            *width = w;
            *height = h;
            ok = true;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    delete line;
    if (!ok) {
        argb->clear();
        if (error) *error = jerr.text[0] ? jerr.text : "JPEG error";
    }
    return ok;
}

// The rounded-up mean of each byte of a and b: (a + b + 1) >> 1, four bytes at once.
inline uint32_t MeanUp(uint32_t a, uint32_t b) { return (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7Fu); }

// The largest rectangle under the histogram of opaque runs above row y, within the run of
// columns [x0, x1) whose heights are all above zero; a larger one than *best goes into r.
void LargestUnder(const std::vector<int>& height, int x0, int x1, int y, std::vector<int>& stack, long long* best,
                  int* r) {
    // The stack holds columns of strictly rising height. A lower column ends the taller ones: each
    // reaches left to just after the column beneath it on the stack. Heights 2, 3, 3, 1 from x0 =
    // 0: the second 3 replaces the first, then at x = 3 it is popped with left = 1 and area 3 * 2
    // = 6.
    stack.clear();
    for (int x = x0; x <= x1; ++x) {
        // One step past the run counts as height zero, which pops every column left and avoids
        // reading beyond the vector.
        const int cur = x < x1 ? height[size_t(x)] : 0;
        // A column as high as the top of the stack takes its place: the rectangle that column
        // starts grows wider, and is measured once it ends.
        if (cur && !stack.empty() && height[size_t(stack.back())] == cur) {
            stack.back() = x;
            continue;
        }
        while (!stack.empty() && height[size_t(stack.back())] >= cur) {
            const int tall = height[size_t(stack.back())];
            stack.pop_back();
            const int left = stack.empty() ? x0 : stack.back() + 1;
            const long long area = (long long)tall * (x - left);
            if (area > *best) {
                *best = area;
                r[0] = left;
                r[1] = y - tall + 1;
                r[2] = x;
                r[3] = y + 1;
            }
        }
        stack.push_back(x);
    }
}

}  // namespace

// Both rectangles are left, top, right, bottom with right and bottom exclusive, and all zero where
// nothing qualifies. opaque is the largest rectangle of alpha 255; seen bounds every pixel of
// alpha above zero. True only when the opaque one fills the picture.
bool OpaqueBounds(const uint32_t* argb, int w, int h, int pitch, int opaque[4], int seen[4]) {
    std::vector<int> height(size_t(w > 0 ? w : 0), 0), stack;
    long long best = 0;
    int r[4] = {0, 0, 0, 0};
    int s[4] = {w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = argb + size_t(y) * pitch;
        int tallest = 0;
        for (int x = 0; x < w; ++x) {
            // Counts the opaque pixels in a row ending here, going up the column; any alpha below
            // 255 restarts it at zero.
            const int v = row[x] >= 0xFF000000u ? height[size_t(x)] + 1 : 0;
            height[size_t(x)] = v;
            tallest = std::max(tallest, v);
        }
        int x0 = 0, x1 = w;
        while (x0 < w && !(row[x0] >> 24)) ++x0;
        if (x0 < w) {
            while (!(row[x1 - 1] >> 24)) --x1;
            s[0] = std::min(s[0], x0);
            s[1] = std::min(s[1], y);
            s[2] = std::max(s[2], x1);
            s[3] = std::max(s[3], y + 1);
        }
        // Rectangles ending on this row, run by run of opaque columns; a run that cannot hold
        // more than the best so far is passed over, one of even heights is a rectangle itself.
        if ((long long)tallest * w <= best) continue;
        for (int x = 0; x < w;) {
            if (!height[size_t(x)]) {
                ++x;
                continue;
            }
            const int start = x;
            int low = height[size_t(x)], high = low;
            for (; x < w && height[size_t(x)]; ++x) {
                low = std::min(low, height[size_t(x)]);
                high = std::max(high, height[size_t(x)]);
            }
            if ((long long)high * (x - start) <= best) continue;
            if (low == high) {
                best = (long long)low * (x - start);
                r[0] = start;
                r[1] = y - low + 1;
                r[2] = x;
                r[3] = y + 1;
            } else {
                LargestUnder(height, start, x, y, stack, &best, r);
            }
        }
    }
    if (s[2] <= s[0]) s[0] = s[1] = s[2] = s[3] = 0;
    for (int i = 0; i < 4; ++i) {
        opaque[i] = r[i];
        seen[i] = s[i];
    }
    return w > 0 && h > 0 && best == (long long)w * h;
}

// Each result pixel averages a 2 x 2 block, rounding up twice: bytes 0, 0, 0, 1 give 1. An odd
// last column or row is dropped (5 wide becomes 2), while a side of 1 stays 1 by pairing the texel
// with itself. Both images are packed without padding.
void HalveImage(const uint32_t* src, int w, int h, uint32_t* dst) {
    const int dw = w > 1 ? w / 2 : 1, dh = h > 1 ? h / 2 : 1;
    const int step = w > 1 ? 2 : 1, dx = w > 1 ? 1 : 0;   // a row's pair of texels
    const size_t rows = h > 1 ? 2 : 1, dy = h > 1 ? size_t(w) : 0;   // and the pair of rows
    for (int y = 0; y < dh; ++y) {
        const uint32_t* top = src + size_t(y) * rows * w;
        const uint32_t* bottom = top + dy;
        uint32_t* out = dst + size_t(y) * dw;
        for (int x = 0, sx = 0; x < dw; ++x, sx += step)
            out[x] = MeanUp(MeanUp(top[sx], top[sx + dx]), MeanUp(bottom[sx], bottom[sx + dx]));
    }
}

// width and height are written only on success; a failure leaves them as they were and argb empty,
// except where the data is missing or of unknown format, when argb is untouched too.
bool DecodeImage(const void* data, size_t size, int* width, int* height, std::vector<uint32_t>* argb,
                 std::string* error, bool edge) {
    if (!data || !size) {
        if (error) *error = "no data";
        return false;
    }
    if (IsPng(data, size)) return DecodePng(data, size, width, height, argb, error, edge);
    if (IsJpeg(data, size)) return DecodeJpeg(data, size, width, height, argb, error, edge);
    if (error) *error = "unknown picture format";
    return false;
}

void DecodedImage::Decode(const void* data, size_t size) {
    ok = DecodeImage(data, size, &w, &h, &pixels, &why, true);
    // The pitch must match the edge layout asked for just above. After a failure the bounds keep
    // their former values.
    if (ok) allOpaque = OpaqueBounds(pixels.data(), w, h, EdgeSize(w), opaque, seen);
}

// ---- the queue of pictures decoded ahead --------------------------------------------------------

ImageQueue::ImageQueue() {
    for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this]() { Work(); });
}

ImageQueue::~ImageQueue() {
    {
        std::lock_guard<std::mutex> l(m_);
        // Set under the lock, so a worker cannot miss it between testing its condition and going
        // to sleep. A decode under way is finished before the join returns.
        stop_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : workers_) t.join();
    for (const auto& j : jobs_) free(j->data);   // null where a worker decoded it
}

// Takes ownership of data, which must come from malloc because the queue releases it with free.
void ImageQueue::Add(const char* name, void* data, size_t size) {
    auto job = std::make_shared<Job>();
    job->name = name;
    job->data = data;
    job->size = size;
    {
        std::lock_guard<std::mutex> l(m_);
        jobs_.push_back(job);
    }
    cv_.notify_all();
}

// Drops every job queued before the one found, so pictures must be taken in the order they were
// added: after adding a, b, c, taking b makes a later take of a return false. An unknown name
// leaves the queue alone.
bool ImageQueue::Take(const char* name, DecodedImage* out) {
    std::unique_lock<std::mutex> l(m_);
    auto it = jobs_.begin();
    while (it != jobs_.end() && (*it)->name != name) ++it;
    if (it == jobs_.end()) return false;
    const std::shared_ptr<Job> job = *it;
    for (auto d = jobs_.begin(); d != it; ++d)
        if (!(*d)->started) free((*d)->data);   // a worker frees those it began
    jobs_.erase(jobs_.begin(), it + 1);
    if (!job->started) {
        job->started = true;
        // Decoding here beats waiting for a busy worker. The job is already marked and out of the
        // queue, so no other thread touches it.
        l.unlock();
        Run(job.get());
    } else {
        cv_.wait(l, [&job]() { return job->done; });
    }
    *out = std::move(job->result);
    return true;
}

size_t ImageQueue::Waiting() {
    std::lock_guard<std::mutex> l(m_);
    return jobs_.size();
}

// Runs without the lock, since only the thread that set started gets here. Clearing data keeps the
// destructor from freeing it again.
void ImageQueue::Run(Job* job) {
    job->result.Decode(job->data, job->size);
    free(job->data);
    job->data = nullptr;
}

void ImageQueue::Work() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        std::shared_ptr<Job> job;
        cv_.wait(l, [this, &job]() {
            // Searches from the front, so the pictures added first are begun first; finished jobs
            // stay queued until taken.
            for (const auto& j : jobs_)
                if (!j->started) {
                    job = j;
                    break;
                }
            return stop_ || job;
        });
        if (stop_) return;
        job->started = true;
        l.unlock();
        Run(job.get());
        l.lock();
        job->done = true;
        // Workers and Take wait on the same condition variable, so waking just one thread might
        // miss the taker.
        cv_.notify_all();
    }
}

}  // namespace plat
