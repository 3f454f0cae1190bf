/*
 * Mixes 16-bit PCM buffers into interleaved stereo, resampling each by linear interpolation. The
 * mixer creates, owns and deletes the buffers; a buffer points back to its mixer and takes that
 * mixer's mutex for its playback state, so control calls and the audio thread take turns. Once the
 * device is open, SDL's audio thread enters through AudioCallback and Mix, which also moves the
 * play cursors. Samples are written by Lock, filling the copy it hands out, then Unlock, which is
 * when they can first be heard.
 */
#include "engine/platform/Mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {
// Shared by all mixers and guarded by none of their mutexes, hence atomic.
std::atomic<bool> g_audioFocus{true};

// Frame 3, channel 1 of a stereo buffer starts at byte (3 * 2 + 1) * 2 = 14.
int16_t SampleAt(const uint8_t* data, uint32_t frame, int channels, int channel) {
    const uint8_t* p = data + ((size_t)frame * channels + channel) * 2;
    return (int16_t)(uint16_t)(p[0] | (p[1] << 8));   // little-endian, as the decoder writes it
}
}  // namespace

void SetAudioFocus(bool hasFocus) { g_audioFocus.store(hasFocus); }
bool HasAudioFocus() { return g_audioFocus.load(); }

// ---- MixerBuffer --------------------------------------------------------------------------------

MixerBuffer::MixerBuffer(Mixer* owner, int channels, int rate, uint32_t bytes)
    : m_owner(owner), m_channels(channels), m_rate(rate), m_frames(bytes / (channels * 2)), m_data(bytes, 0) {
    // Widened before the shift, which would not fit 32 bits. A 22050 Hz buffer gets 0x80000000,
    // half a source frame per output frame.
    m_step = ((uint64_t)rate << 32) / Mixer::OUTPUT_RATE;
}

// On a buffer already playing this changes just the loop flag; the cursor is not rewound.
bool MixerBuffer::Play(bool looping) {
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    m_playing = true;
    m_looping = looping;
    return true;
}

void MixerBuffer::Stop() {
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    m_playing = false;
}

bool MixerBuffer::IsPlaying() const {
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    return m_playing;
}

bool MixerBuffer::IsLooping() const {
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    // The loop flag outlives Stop, so it counts only together with m_playing.
    return m_playing && m_looping;
}

// The fraction of a frame is dropped: a stereo cursor at frame 10.5 reads as 40 bytes.
bool MixerBuffer::GetPosition(uint32_t* playBytes) const {
    if (!playBytes) return false;
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    *playBytes = (uint32_t)(m_pos >> 32) * (uint32_t)(m_channels * 2);
    return true;
}

bool MixerBuffer::SetPosition(uint32_t bytes) {
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    // An offset equal to the size is accepted and, like one in an incomplete last frame, goes back
    // to frame 0 below.
    if (bytes > m_data.size()) return false;
    // Rounds down to a frame start: byte 7 of a stereo buffer is in frame 1.
    uint32_t frame = bytes / (m_channels * 2);
    if (frame >= m_frames) frame = 0;
    m_pos = (uint64_t)frame << 32;
    return true;
}

bool MixerBuffer::SetVolume(int millibels) {
    if (millibels < VOLUME_MIN || millibels > VOLUME_MAX) return false;
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    m_volume = millibels;
    // Worked out once here, so that Mix has only to multiply.
    m_gain = Mixer::GainOf(millibels);
    return true;
}

int MixerBuffer::GetVolume() const {
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    return m_volume;
}

// The mutex is held for the copying, not while the caller fills the region. The pointers handed
// out last until Unlock, because a second Lock is refused before it could resize the copy.
bool MixerBuffer::Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2,
                       bool entire) {
    if (!p1 || !n1) return false;
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    const uint32_t size = (uint32_t)m_data.size();
    if (m_locked) return false;
    if (entire) {
        offset = 0;
        bytes = size;
    }
    if (bytes == 0 || bytes > size || offset >= size) return false;
    // The copy is handed out so the audio thread never reads bytes being written.
    m_staging.resize(bytes);
    // With a size of 1000, offset 900 and 300 bytes, the first part is 100 bytes and the second
    // the 200 at the start of the buffer.
    const uint32_t first = std::min(bytes, size - offset);
    std::memcpy(m_staging.data(), m_data.data() + offset, first);
    if (first < bytes) std::memcpy(m_staging.data() + first, m_data.data(), bytes - first);
    // A wrapped region needs somewhere to report its second part; refusing comes before m_locked
    // is set, so no Unlock is due.
    if (first < bytes && !(p2 && n2)) return false;
    *p1 = m_staging.data();
    *n1 = first;
    if (p2 && n2) {
        *p2 = first < bytes ? m_staging.data() + first : nullptr;
        *n2 = bytes - first;
    }
    m_locked = true;
    m_lockOffset = offset;
    return true;
}

// Streams lock a little at a time, again and again: a copy that small is kept for the next lock.
static const size_t kKeptStaging = 64 * 1024;

bool MixerBuffer::Unlock() {
    std::lock_guard<std::mutex> l(m_owner->m_mutex);
    if (!m_locked) return false;
    const uint32_t size = (uint32_t)m_data.size();
    const uint32_t bytes = (uint32_t)m_staging.size();
    // The same split as in Lock, found again from the length of the copy and the kept offset.
    const uint32_t first = std::min(bytes, size - m_lockOffset);
    std::memcpy(m_data.data() + m_lockOffset, m_staging.data(), first);
    if (first < bytes) std::memcpy(m_data.data(), m_staging.data() + first, bytes - first);
    m_locked = false;
    // A whole sound is locked once, to be filled: its copy would stay as large as the sound (a
    // stream locks a piece of its buffer, never all of it).
    if (m_staging.capacity() > kKeptStaging || bytes == size) std::vector<uint8_t>().swap(m_staging);
    return true;
}

// ---- Mixer --------------------------------------------------------------------------------------

Mixer::Mixer() {}

Mixer::~Mixer() {
    // The device goes first, so that no callback is mixing the buffers deleted below.
    Close();
    std::lock_guard<std::mutex> l(m_mutex);
    for (MixerBuffer* b : m_buffers) delete b;
    m_buffers.clear();
}

bool Mixer::Open() {
    if (m_device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "Audio: no audio system (%s)\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = OUTPUT_CHANNELS;
    want.samples = 1024;
    want.callback = &Mixer::AudioCallback;
    want.userdata = this;
    // The final 0 allows no change of format: SDL converts if the device differs, and Mix can rely
    // on 16-bit stereo at OUTPUT_RATE.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        std::fprintf(stderr, "Audio: cannot open the playback device (%s)\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_device = dev;
    // SDL opens devices paused; callbacks begin here.
    SDL_PauseAudioDevice(dev, 0);
    return true;
}

// Must not be called with m_mutex held: the callback being waited for takes it in Mix, and each
// would wait for the other.
void Mixer::Close() {
    if (!m_device) return;
    SDL_CloseAudioDevice(m_device);   // waits for a running callback
    m_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerBuffer* Mixer::CreateBuffer(int channels, int rate, uint32_t bytes) {
    if (channels < 1 || channels > 2 || rate < 100 || rate > 200000) return nullptr;
    if (bytes < (uint32_t)(channels * 2) || bytes > 0x7FFFFFFFu) return nullptr;
    // Allocated and zeroed before the mutex is taken, so a large buffer does not hold up the audio
    // thread.
    MixerBuffer* b = new MixerBuffer(this, channels, rate, bytes);
    std::lock_guard<std::mutex> l(m_mutex);
    m_buffers.push_back(b);
    return b;
}

void Mixer::ReleaseBuffer(MixerBuffer* buffer) {
    if (!buffer) return;
    std::lock_guard<std::mutex> l(m_mutex);
    auto it = std::find(m_buffers.begin(), m_buffers.end(), buffer);
    // A pointer not in the list is ignored without being followed.
    if (it == m_buffers.end()) return;
    m_buffers.erase(it);
    delete buffer;
}

float Mixer::GainOf(int millibels) {
    // The lowest volume is true silence, where the formula would give 0.00001; -2000 gives 0.1.
    if (millibels <= MixerBuffer::VOLUME_MIN) return 0.0f;
    if (millibels >= 0) return 1.0f;
    return (float)std::pow(10.0, millibels / 2000.0);
}

void Mixer::Mix(int16_t* out, int frames) {
    if (!out || frames <= 0) return;
    std::lock_guard<std::mutex> l(m_mutex);
    // Summed as floats, so that loud buffers together are clipped once, at the end.
    m_accum.assign((size_t)frames * 2, 0.0f);
    for (MixerBuffer* b : m_buffers) {
        if (!b->m_playing || b->m_frames == 0) continue;
        const uint8_t* data = b->m_data.data();
        const uint64_t end = (uint64_t)b->m_frames << 32;
        const float gain = b->m_gain;
        const int ch = b->m_channels;
        for (int i = 0; i < frames; ++i) {
            // A remainder, not one subtraction: at 200,000 Hz a step is over 4 frames, more than a
            // very short buffer holds.
            if (b->m_pos >= end) b->m_pos %= end;   // only a looping buffer gets here
            const uint32_t f0 = (uint32_t)(b->m_pos >> 32);
            const float frac = (float)(uint32_t)b->m_pos / 4294967296.0f;
            uint32_t f1 = f0 + 1;
            // Past the last frame a loop blends into its first; otherwise the last frame is held.
            if (f1 >= b->m_frames) f1 = b->m_looping ? 0 : f0;
            for (int c = 0; c < 2; ++c) {
                // A mono buffer feeds both sides.
                const int sc = ch == 2 ? c : 0;
                float s = SampleAt(data, f0, ch, sc);
                // Between samples 100 and 200, a fraction of 0.25 gives 125.
                if (frac != 0.0f) s += (SampleAt(data, f1, ch, sc) - s) * frac;
                m_accum[(size_t)i * 2 + c] += s * gain;
            }
            b->m_pos += b->m_step;
            if (b->m_pos >= end && !b->m_looping) {
                // A buffer played once stops at its end with the cursor back at the start.
                b->m_playing = false;
                b->m_pos = 0;
                break;
            }
        }
    }
    // Applied after the cursors have moved, so sounds run on silently while muted.
    const bool muted = !g_audioFocus.load();
    for (size_t i = 0; i < m_accum.size(); ++i) {
        float v = muted ? 0.0f : std::nearbyint(m_accum[i]);
        out[i] = (int16_t)std::max(-32768.0f, std::min(32767.0f, v));
    }
}

void Mixer::AudioCallback(void* user, uint8_t* stream, int len) {
    Mixer* self = static_cast<Mixer*>(user);
    // len is in bytes: 4096 make 1024 stereo frames.
    self->Mix(reinterpret_cast<int16_t*>(stream), len / (int)(sizeof(int16_t) * OUTPUT_CHANNELS));
}

}  // namespace plat
