// The game's audio: sound effects decoded whole into static mixer buffers, and the music, streamed
// by a worker thread from the Ogg files of the current music group into one looping buffer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

struct OggVorbis_File;

namespace plat {
class Mixer;
class MixerBuffer;
}

// Music groups for CSoundManager::PlayMusic; -1 (or any other value) stops the music.
enum {
    MUSIC_GROUP_MENU = 1,
    MUSIC_GROUP_GAME = 2,
    MUSIC_GROUP_MINIGAME = 3,
    MUSIC_GROUP_OUTRO = 4,
};

enum MusicState {
    MUSIC_IDLE = 0,
    MUSIC_PLAYING = 1,
    MUSIC_FADING_OUT = 2,
    MUSIC_FADING_IN = 3,
    MUSIC_STOPPED = 4,
};

// One decoded effect. Found with CSoundManager::GetSound, which gives null when the file cannot be
// used, so callers check the pointer before playing.
class CSoundEffect {
public:
    // Restarts the sound from its start at the settings' sound volume times the effect's factor and
    // volumeScale (below 0 means 1.0). With minRestartMs not 0, a sound that has played for less
    // than that long keeps playing.
    void Play(uint32_t minRestartMs = 0, double volumeScale = -1.0);
    // Plays once from the start at the given attenuation (hundredths of a decibel).
    void PlayAtAttenuation(int millibels);
    void Stop();
    bool IsPlaying() const;

    const std::string& GetName() const { return m_name; }
    float GetVolumeFactor() const { return m_volume; }
    uint32_t GetBytesPerSecond() const { return m_bytesPerSecond; }
    plat::MixerBuffer* GetBuffer() const { return m_buffer; }

private:
    friend class CSoundManager;
    CSoundEffect() = default;
    ~CSoundEffect();
    CSoundEffect(const CSoundEffect&) = delete;
    CSoundEffect& operator=(const CSoundEffect&) = delete;

    float m_volume = 1.0f;
    std::string m_name;
    plat::MixerBuffer* m_buffer = nullptr;
    plat::Mixer* m_mixer = nullptr;
    uint32_t m_bytesPerSecond = 0;
};

class CSoundManager {
public:
    // A manual-reset event: set only to stop the music thread.
    class StopEvent {
    public:
        void Set();
        void Reset();
        bool IsSet();
        // Waits up to ms for the event; true when it is set.
        bool Wait(uint32_t ms);

    private:
        std::mutex m_mutex;
        std::condition_variable m_cv;
        bool m_set = false;
    };

    // The music thread's millisecond clock and its wait between loop turns. The default uses the
    // steady clock; tests put in their own to step the thread by hand.
    class MusicClock {
    public:
        virtual ~MusicClock() {}
        virtual uint32_t Now();
        // Waits up to ms for the stop event; true when it was set.
        virtual bool WaitForStop(StopEvent& ev, uint32_t ms);
    };

    struct VolumeEntry {
        char file[100];
        float volume;
    };
    enum { MAX_VOLUME_ENTRIES = 200 };

    // The stream buffer: three chunks of half a second, 16-bit stereo at 44,100 Hz.
    enum { STREAM_CHUNK_BYTES = 88200, STREAM_CHUNKS = 3, STREAM_BYTES = STREAM_CHUNK_BYTES * STREAM_CHUNKS };
    enum { FADE_IN_MS = 1500 };

    CSoundManager();
    ~CSoundManager();   // runs Shutdown
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Opens the default audio device through our own mixer. False: the game runs silently.
    bool Init();
    // The same on a mixer the caller owns (one without a device can be mixed by hand).
    bool Init(plat::Mixer* mixer);
    void Shutdown();
    bool IsInitialised() const { return m_initialised; }

    // Once a frame: starts a requested music group when idle and collects a finished music thread.
    void Update(double dt);

    // The loaded effect named file (ASCII case ignored), loading "sound\" + file on a miss.
    CSoundEffect* GetSound(const char* file);

    // Percent (0..100) to hundredths of a decibel: 100 -> 0, 0 -> -10000, else linear down to -33 dB.
    static int PercentToMillibels(int percent);
    static void PercentToMillibels(int musicPercent, int effectsPercent, int* musicMb, int* effectsMb);

    // Music buffer at musicPercent, every effect at the settings' sound volume times its factor.
    void ApplyVolumes(int musicPercent, int effectsPercent);
    void ApplySettingsVolumes();
    // Only the music buffer, with a single volume call (the options slider).
    void SetMusicVolume(int musicPercent, int effectsPercent);
    // Hands the settings' music volume to the music thread (the window became active again).
    void RefreshMusicVolume();
    bool LoadVolumes();
    int GetVolumeRowCount() const { return m_volumeRows; }

    // Fades the running music out over fadeOutMs and starts group (a MUSIC_GROUP_*) with a fade-in.
    void PlayMusic(int group, int fadeOutMs);

    // Read-outs of the music state (taken under the lock).
    int GetMusicState();
    int GetCurrentGroup();
    int GetRequestedGroup();
    // The last three music tracks opened, newest first (-1 empty). Read it while no thread runs.
    void GetMusicHistory(int out[3]);
    bool HasMusicThread() const { return m_thread.joinable(); }
    bool IsMusicThreadFinished() const { return m_threadDone.load(); }
    size_t GetTrackCount() const { return m_tracks.size(); }
    plat::Mixer* GetMixer() const { return m_mixer; }
    plat::MixerBuffer* GetStreamBuffer() const { return m_streamBuffer; }
    // Not owned; null puts back the steady clock. Set only while no music thread runs.
    void SetMusicClock(MusicClock* clock);

    // Picks a music track (0 .. trackCount - 2, the last track being the silence) that is not one of
    // the last two played; when every music track was, only the newest is avoided, and with a single
    // music track that one is taken. draw is a random number.
    static int ChooseMusicTrack(int trackCount, const int history[3], uint32_t draw);

private:
    friend class CSoundEffect;
    struct MusicTrack {
        std::string file;
        const uint8_t* data = nullptr;   // bytes owned by the resource cache
        uint32_t size = 0;
        bool reported = false;           // its unusable format has been logged
    };

public:
    // Ogg bytes in memory, read by the decoder through OggMemoryRead.
    struct OggMemory {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        uint32_t position = 0;
    };
    static size_t OggMemoryRead(void* dst, size_t size, size_t count, void* source);

private:
    struct OggStream {
        OggVorbis_File* vf = nullptr;
        bool open = false;
        bool ended = false;
        OggMemory mem;
        OggStream();
        ~OggStream();
        void Close();
    };

    bool Startup(plat::Mixer* mixer, bool ownMixer);
    void ReleaseAll();
    void LoadSound(const char* file);
    bool CreateBuffer(plat::MixerBuffer** out, bool stream, int channels, int rate, uint32_t bytes,
                      uint32_t* bytesPerSecond);
    static void SetVolumeTwice(plat::MixerBuffer* buffer, int millibels);
    static int EffectPercent(float factor);

    void LoadMusicGroup(int group);
    bool AddMusicTrack(const char* file);
    void ClearMusicTracks();
    void StartMusic();
    void BeginMusicFadeOut();
    bool StartStreamThread();
    void StopStreamThread();

    // The music thread.
    void StreamMusic();
    bool QueueNextTrack();
    bool OpenOggStream(OggStream* slot, MusicTrack& track);
    bool FillStreamChunk(int chunk);
    int RandomInt(int min, int max);
    // Steps the running fade; true when it has ended.
    bool StepFade(uint32_t now);

    std::vector<CSoundEffect*> m_effects;
    plat::Mixer* m_mixer = nullptr;
    bool m_ownMixer = false;
    std::recursive_mutex m_lock;   // guards what the music thread shares; lives as long as the object
    bool m_initialised = false;
    StopEvent m_stopEvent;
    bool m_musicVolumePending = false;
    int m_pendingMusicMb = 0;
    plat::MixerBuffer* m_streamBuffer = nullptr;
    VolumeEntry m_volumes[MAX_VOLUME_ENTRIES];
    int m_volumeRows = 0;

    int m_state = MUSIC_IDLE;
    double m_fadeStart = 0, m_fadeTarget = 0, m_fadeDelta = 0;
    int m_currentGroup = -1;
    int m_requestedGroup = -1;
    bool m_fadeRestart = false;
    uint32_t m_fadeStartTime = 0;
    uint32_t m_fadeDuration = 0;
    uint32_t m_fadeOutTime = 1500;
    std::thread m_thread;
    std::atomic<bool> m_threadDone{false};
    std::vector<MusicTrack> m_tracks;
    int m_cursor = 0;
    int m_history[3] = {-1, -1, -1};
    int m_silenceRepeats = 0;
    OggStream* m_currentStream = nullptr;
    OggStream* m_nextStream = nullptr;
    OggStream m_slots[2];
    int m_fillIndex = 0;

    MusicClock m_defaultClock;
    MusicClock* m_clock = &m_defaultClock;
    std::minstd_rand m_rng;        // the music thread's own; seeded by the main thread at its start
    uint32_t m_rngSeed = 1;
};
