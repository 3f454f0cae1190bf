// Our audio mixer on one SDL audio device: 16-bit PCM buffers (mono or stereo, any rate) mixed
// into 16-bit stereo at 44,100 Hz. Buffers play once or loop, have a volume in hundredths of a
// decibel (-10000 silent .. 0 full), a play cursor and lock/unlock of a region for writing.
//
// Mix() is a plain method: without Open() nothing calls it but the owner, so tests can mix known
// frames by hand. Every method is safe to call from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

class Mixer;

// The master mute while the game's window has no focus. The system core calls it on every focus
// change; it acts on every mixer of the process.
void SetAudioFocus(bool hasFocus);
bool HasAudioFocus();

class MixerBuffer {
public:
    enum { VOLUME_MIN = -10000, VOLUME_MAX = 0 };

    // Starts playing from the play cursor (once, or looping).
    bool Play(bool looping);
    // Stops; the play cursor stays where it is.
    void Stop();
    bool IsPlaying() const;
    bool IsLooping() const;
    // The play cursor in bytes.
    bool GetPosition(uint32_t* playBytes) const;
    bool SetPosition(uint32_t bytes);
    // Refused (false, volume unchanged) outside VOLUME_MIN..VOLUME_MAX.
    bool SetVolume(int millibels);
    int GetVolume() const;

    // Hands out a copy of bytes [offset, offset + bytes), split in two where it wraps past the end;
    // entire locks the whole buffer. Written back by Unlock. One lock at a time.
    bool Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2,
              bool entire = false);
    bool Unlock();

    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    uint32_t Size() const { return (uint32_t)m_data.size(); }
    uint32_t BytesPerSecond() const { return (uint32_t)(m_channels * 2 * m_rate); }

private:
    friend class Mixer;
    MixerBuffer(Mixer* owner, int channels, int rate, uint32_t bytes);

    Mixer* m_owner;
    int m_channels;
    int m_rate;
    uint32_t m_frames;                // whole frames in m_data
    std::vector<uint8_t> m_data;
    uint64_t m_pos = 0;               // play position in frames, 32.32 fixed point
    uint64_t m_step;                  // frames per output frame, 32.32
    bool m_playing = false;
    bool m_looping = false;
    int m_volume = 0;
    float m_gain = 1.0f;
    bool m_locked = false;
    uint32_t m_lockOffset = 0;
    std::vector<uint8_t> m_staging;
};

class Mixer {
public:
    enum { OUTPUT_RATE = 44100, OUTPUT_CHANNELS = 2 };

    Mixer();
    ~Mixer();   // closes the device and frees every buffer
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Opens the default playback device (SDL_AUDIODRIVER=dummy gives one without a sound card).
    bool Open();
    void Close();
    bool IsOpen() const { return m_device != 0; }

    // 16-bit PCM, 1 or 2 channels, rate 100..200,000 Hz, at least one frame. Null when refused.
    MixerBuffer* CreateBuffer(int channels, int rate, uint32_t bytes);
    void ReleaseBuffer(MixerBuffer* buffer);

    // Adds every playing buffer into frames of interleaved stereo and advances their cursors.
    void Mix(int16_t* out, int frames);

    // Linear gain of an attenuation in hundredths of a decibel: 10^(mB / 2000); -10000 is silence.
    static float GainOf(int millibels);

private:
    friend class MixerBuffer;
    static void AudioCallback(void* user, uint8_t* stream, int len);

    mutable std::mutex m_mutex;
    std::vector<MixerBuffer*> m_buffers;
    std::vector<float> m_accum;
    uint32_t m_device = 0;
};

}  // namespace plat
