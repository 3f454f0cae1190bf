/*
 * Plays effects decoded whole into their own mixer buffers, and music streamed by a thread into
 * one looping buffer split into chunks. PlayMusic asks for a group; the state then runs from idle
 * through fading in, playing and fading out to stopped, and Update joins the finished thread and
 * later starts the waiting group. On each turn the thread takes m_lock, steps the fade, refills
 * the chunks already played and queues the next file. Tracks are loaded only when idle with no
 * thread, and Shutdown ends the thread before freeing what it uses.
 */
#include "framework/sound/CSoundManager.h"

#include "engine/platform/Mixer.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"

#include <tinyxml.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Only the ASCII letters A to Z are folded, so the result does not depend on the locale.
bool EqualsNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z') x = (unsigned char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (unsigned char)(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

int ClampPercent(int p) { return std::max(0, std::min(100, p)); }

// Only reading is supplied. Without a seek callback vorbisfile treats the data as a forward-only
// stream, and without a close callback ov_clear leaves the bytes to their owner.
const ov_callbacks kMemoryCallbacks = {&CSoundManager::OggMemoryRead, nullptr, nullptr, nullptr};

// The files of each music group, in playlist order; the last file of a group of several is the silence.
const char* const kMenuFiles[] = {"music\\menu.ogg"};
const char* const kGameFiles[] = {"music\\mustrack1.ogg", "music\\mustrack2.ogg", "music\\mustrack3.ogg",
                                  "music\\mustrack4.ogg", "music\\silence.ogg"};
const char* const kMinigameFiles[] = {"music\\mustrack1.ogg"};
const char* const kOutroFiles[] = {"music\\outro.ogg"};

}  // namespace

// ---- CSoundEffect -------------------------------------------------------------------------------

CSoundEffect::~CSoundEffect() {
    // The buffer goes back to the mixer that made it, so the mixer has to outlive the effect;
    // ReleaseAll keeps that order.
    if (m_mixer && m_buffer) m_mixer->ReleaseBuffer(m_buffer);
}

void CSoundEffect::Play(uint32_t minRestartMs, double volumeScale) {
    if (!m_buffer) return;
    // A negative scale means full scale, not silence.
    if (volumeScale < 0) volumeScale = 1.0;
    const double f = m_volume * volumeScale;

    bool restart = true;
    // A sound that started less than minRestartMs ago is left running, though its volume is still
    // updated. At 176400 bytes per second, 100 ms is a position below 17640 bytes.
    if (minRestartMs != 0 && m_buffer->IsPlaying()) {
        uint32_t pos = 0;
        // 64-bit: bytes per second times a long restart time overflows 32 bits.
        const uint64_t limit = (uint64_t)m_bytesPerSecond * minRestartMs / 1000;
        if (m_buffer->GetPosition(&pos) && pos < limit) restart = false;
    }
    // With a negative factor of its own the effect keeps whatever volume its buffer has. Otherwise
    // a sound setting of 80 and a factor of 0.5 give 40 percent.
    if (f >= 0) {
        const int percent = ClampPercent((int)(g_SettingsValues.soundVolume * f));
        CSoundManager::SetVolumeTwice(m_buffer, CSoundManager::PercentToMillibels(percent));
    }
    if (restart) {
        m_buffer->SetPosition(0);
        m_buffer->Play(false);
    }
}

// Takes the level as given, apart from the clamp: neither the sound setting nor the effect's own
// factor plays a part, and it restarts from the beginning each time.
void CSoundEffect::PlayAtAttenuation(int millibels) {
    if (!m_buffer) return;
    millibels = std::max((int)plat::MixerBuffer::VOLUME_MIN, std::min((int)plat::MixerBuffer::VOLUME_MAX, millibels));
    CSoundManager::SetVolumeTwice(m_buffer, millibels);
    m_buffer->SetPosition(0);
    m_buffer->Play(false);
}

void CSoundEffect::Stop() {
    if (m_buffer) m_buffer->Stop();
}

bool CSoundEffect::IsPlaying() const { return m_buffer && m_buffer->IsPlaying(); }

// ---- small pieces -------------------------------------------------------------------------------

void CSoundManager::StopEvent::Set() {
    std::lock_guard<std::mutex> l(m_mutex);
    // The event stays set until Reset, so a stop asked for before the thread begins to wait is not
    // lost.
    m_set = true;
    m_cv.notify_all();
}

void CSoundManager::StopEvent::Reset() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_set = false;
}

bool CSoundManager::StopEvent::IsSet() {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_set;
}

bool CSoundManager::StopEvent::Wait(uint32_t ms) {
    std::unique_lock<std::mutex> l(m_mutex);
    // The predicate ends the wait at once if the event is already set and sends spurious wake-ups
    // back to waiting; a false result means the full time passed.
    m_cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_set; });
    return m_set;
}

uint32_t CSoundManager::MusicClock::Now() {
    using namespace std::chrono;
    // The 32-bit count wraps after about 49.7 days; StepFade takes unsigned differences, which
    // stay right across the wrap.
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool CSoundManager::MusicClock::WaitForStop(StopEvent& ev, uint32_t ms) { return ev.Wait(ms); }

CSoundManager::OggStream::OggStream() : vf(new OggVorbis_File) { std::memset(vf, 0, sizeof(*vf)); }

CSoundManager::OggStream::~OggStream() {
    Close();
    delete vf;
}

void CSoundManager::OggStream::Close() {
    // The flag makes repeated calls harmless. The ended mark is left alone on purpose of use:
    // FillStreamChunk reads it after closing.
    if (open) ov_clear(vf);
    open = false;
}

size_t CSoundManager::OggMemoryRead(void* dst, size_t size, size_t count, void* source) {
    OggMemory* m = static_cast<OggMemory*>(source);
    if (!m || !dst || size == 0 || m->position >= m->size) return 0;
    const size_t left = m->size - m->position;
    // Works like fread: a request for 8192 single bytes with 100 left copies 100 and returns 100,
    // and the next call returns 0 for the end.
    const size_t n = std::min(size * count, left);
    std::memcpy(dst, m->data + m->position, n);
    m->position += (uint32_t)n;
    return n / size;
}

int CSoundManager::PercentToMillibels(int percent) {
    if (percent == 100) return 0;
    if (percent == 0) return -10000;
    // Between the two fixed ends each percent is worth about 33 millibels: 50 gives -1666 and 1
    // gives about -3300. Zero is therefore a jump down to -10000, not the end of the slope.
    const double k = 10000.0 / 3.0;
    return (int)((0 - (100 - percent) * k) / 100);
}

void CSoundManager::PercentToMillibels(int musicPercent, int effectsPercent, int* musicMb, int* effectsMb) {
    if (musicMb) *musicMb = PercentToMillibels(musicPercent);
    if (effectsMb) *effectsMb = PercentToMillibels(effectsPercent);
}

// The second call makes the device take the value even when it already holds it.
void CSoundManager::SetVolumeTwice(plat::MixerBuffer* buffer, int millibels) {
    if (!buffer) return;
    buffer->SetVolume(millibels + 1);
    buffer->SetVolume(millibels);
}

int CSoundManager::EffectPercent(float factor) {
    return ClampPercent((int)(g_SettingsValues.soundVolume * (double)factor));
}

// ---- life -----------------------------------------------------------------------------------------

CSoundManager::CSoundManager() { std::memset(m_volumes, 0, sizeof(m_volumes)); }

CSoundManager::~CSoundManager() { Shutdown(); }

bool CSoundManager::Init() {
    if (m_initialised) return true;
    plat::Mixer* mixer = new plat::Mixer;
    if (!mixer->Open()) {
        delete mixer;
        // A null mixer makes Startup fail, so its clean-up also serves a device that did not open.
        mixer = nullptr;
    }
    return Startup(mixer, true);
}

bool CSoundManager::Init(plat::Mixer* mixer) {
    if (m_initialised) return true;
    // The caller keeps ownership of this mixer, which must stay alive until Shutdown has given the
    // buffers back.
    return Startup(mixer, false);
}

bool CSoundManager::Startup(plat::Mixer* mixer, bool ownMixer) {
    std::lock_guard<std::recursive_mutex> l(m_lock);
    m_state = MUSIC_IDLE;
    m_currentGroup = -1;
    m_requestedGroup = -1;
    m_history[0] = m_history[1] = m_history[2] = -1;
    m_silenceRepeats = 0;
    m_fadeOutTime = 1500;

    m_mixer = mixer;
    m_ownMixer = ownMixer;
    uint32_t bps = 0;
    // The one music buffer is made here and kept until ReleaseAll. Its format is fixed at 44,100
    // Hz stereo, which is why OpenOggStream turns other files away.
    if (!m_mixer || !CreateBuffer(&m_streamBuffer, true, 2, 44100, STREAM_BYTES, &bps)) {
        ReleaseAll();
        return false;
    }
    m_stopEvent.Reset();
    m_musicVolumePending = false;
    m_initialised = true;

    ApplyVolumes(g_SettingsValues.musicVolume, g_SettingsValues.soundVolume);
    // The result is not tested: without a table the effects simply keep their default factor.
    LoadVolumes();
    return true;
}

void CSoundManager::Shutdown() {
    // The thread uses the stream buffer and the tracks, so it must have ended before ReleaseAll,
    // and this call must come before the lock is taken.
    StopStreamThread();
    std::lock_guard<std::recursive_mutex> l(m_lock);
    ReleaseAll();
    m_initialised = false;
}

void CSoundManager::StopStreamThread() {
    if (!m_thread.joinable()) return;
    m_stopEvent.Set();
    m_thread.join();   // without the lock: the thread takes it every turn
    // Cleared for the next thread, which would otherwise leave at its first wait.
    m_stopEvent.Reset();
    std::lock_guard<std::recursive_mutex> l(m_lock);
    m_threadDone = false;
    m_state = MUSIC_IDLE;
}

void CSoundManager::ReleaseAll() {
    // Effects and the stream buffer go back before the mixer is deleted, since releasing them
    // calls into it. The pointers are cleared, so a second call finds nothing to free.
    for (CSoundEffect* e : m_effects) delete e;
    m_effects.clear();
    ClearMusicTracks();
    if (m_mixer && m_streamBuffer) m_mixer->ReleaseBuffer(m_streamBuffer);
    m_streamBuffer = nullptr;
    if (m_ownMixer) delete m_mixer;
    m_mixer = nullptr;
    m_ownMixer = false;
}

bool CSoundManager::CreateBuffer(plat::MixerBuffer** out, bool stream, int channels, int rate, uint32_t bytes,
                                 uint32_t* bytesPerSecond) {
    (void)stream;   // every mixer buffer can play once or loop
    if (!out || !m_mixer) return false;
    *out = m_mixer->CreateBuffer(channels, rate, bytes);
    if (!*out) return false;
    // Two bytes per sample and channel: stereo at 44100 Hz is 176400 bytes per second.
    if (bytesPerSecond) *bytesPerSecond = (uint32_t)(channels * 2) * (uint32_t)rate;
    return true;
}

// ---- effects --------------------------------------------------------------------------------------

CSoundEffect* CSoundManager::GetSound(const char* file) {
    if (!file || !m_initialised) return nullptr;
    // Effects are loaded on first use and then shared. The manager owns them, so the returned
    // pointer is good only until ReleaseAll.
    for (CSoundEffect* e : m_effects)
        if (EqualsNoCase(e->m_name, file)) return e;
    const size_t before = m_effects.size();
    LoadSound(file);
    // LoadSound reports nothing; a longer list is the sign of success. A failure is not
    // remembered, so the next request tries the file again.
    return m_effects.size() > before ? m_effects.back() : nullptr;
}

void CSoundManager::LoadSound(const char* file) {
    if (!m_initialised || !g_pPyx || !file) return;
    const std::string path = std::string("sound\\") + file;
    uint32_t size = 0;
    void* data = g_pPyx->Resource_Load(path.c_str(), &size);
    if (!data) return;

    // The decoder keeps the address of mem and reads through it, so mem and the loaded bytes must
    // both last until ov_clear.
    OggMemory mem;
    mem.data = static_cast<const uint8_t*>(data);
    mem.size = size;
    OggVorbis_File vf;
    std::memset(&vf, 0, sizeof(vf));
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, kMemoryCallbacks) != 0) {
        std::fprintf(stderr, "Sound: %s is not an Ogg Vorbis file\n", path.c_str());
        g_pPyx->Resource_Free(data);
        return;
    }

    CSoundEffect* effect = nullptr;
    vorbis_info* vi = ov_info(&vf, -1);
    if (vi && (vi->channels == 1 || vi->channels == 2)) {
        std::vector<uint8_t> pcm;
        std::vector<char> block(32768);
        for (;;) {
            int filled = 0;
            long r = 1;
            // ov_read may return far fewer bytes than asked, so the block is filled over several
            // calls. End of file and decoding errors both stop the loop, and what was decoded
            // until then is kept.
            while (filled < (int)block.size()) {
                int section = 0;
                r = ov_read(&vf, block.data() + filled, (int)block.size() - filled, 0, 2, 1, &section);
                if (r <= 0) break;
                filled += (int)r;
            }
            pcm.insert(pcm.end(), block.begin(), block.begin() + filled);
            if (r <= 0) break;
        }

        plat::MixerBuffer* buffer = nullptr;
        uint32_t bps = 0;
        // An effect without samples, or one above 2^31 - 1 bytes, gets no buffer and is reported
        // below as unusable.
        if (!pcm.empty() && pcm.size() <= 0x7FFFFFFFu &&
            CreateBuffer(&buffer, false, vi->channels, (int)vi->rate, (uint32_t)pcm.size(), &bps)) {
            void* p1 = nullptr;
            uint32_t n1 = 0;
            // The copy needs the whole buffer in one piece, so any other locked length counts as
            // failure.
            if (buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, true) && n1 == pcm.size()) {
                std::memcpy(p1, pcm.data(), n1);
                buffer->Unlock();
                effect = new CSoundEffect;
                effect->m_name = file;
                effect->m_buffer = buffer;
                effect->m_mixer = m_mixer;
                effect->m_bytesPerSecond = bps;
            } else {
                m_mixer->ReleaseBuffer(buffer);
            }
        }
    }
    if (!effect) std::fprintf(stderr, "Sound: %s cannot be used\n", path.c_str());

    // Closed first, because the decoder still refers to the loaded bytes.
    ov_clear(&vf);
    g_pPyx->Resource_Free(data);
    if (!effect) return;

    for (int i = 0; i < m_volumeRows; ++i) {
        // Unlike the search in GetSound, this match is case-sensitive; without a matching row the
        // factor stays at its default.
        if (std::strcmp(m_volumes[i].file, file) == 0) {
            effect->m_volume = m_volumes[i].volume;
            break;
        }
    }
    m_effects.push_back(effect);
}

bool CSoundManager::LoadVolumes() {
    std::memset(m_volumes, 0, sizeof(m_volumes));
    // The table is rebuilt from nothing on each call. Effects already loaded keep the factor they
    // were given.
    m_volumeRows = 0;
    TiXmlDocument doc;
    if (!LoadXmlFile("sound\\volumes.xml", doc) || !doc.FirstChildElement()) return false;

    // The Sample rows are read as top-level elements of the document, not as children of one root.
    for (TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() != "Sample") continue;
        const char* file = e->Attribute("file");
        double volume = 0;
        if (!file || e->QueryDoubleAttribute("volume", &volume) != TIXML_SUCCESS) continue;
        // The table is bounded: rows past it and names that do not fit are left out (factor 1.0).
        if (m_volumeRows >= MAX_VOLUME_ENTRIES) {
            std::fprintf(stderr, "sound\\volumes.xml: more than %d samples; the rest are left out\n",
                         (int)MAX_VOLUME_ENTRIES);
            break;
        }
        // The comparison leaves room for the terminating zero, which the strcpy below relies on.
        if (std::strlen(file) >= sizeof(m_volumes[0].file)) continue;
        std::strcpy(m_volumes[m_volumeRows].file, file);
        m_volumes[m_volumeRows].volume = (float)volume;
        ++m_volumeRows;
    }
    return true;
}

void CSoundManager::ApplyVolumes(int musicPercent, int effectsPercent) {
    (void)effectsPercent;   // effects follow the settings' sound volume and their own factor
    std::lock_guard<std::recursive_mutex> l(m_lock);
    // During a fade this lasts only until the thread's next fade step sets the volume again.
    if (m_streamBuffer) SetVolumeTwice(m_streamBuffer, PercentToMillibels(ClampPercent(musicPercent)));
    for (CSoundEffect* e : m_effects) SetVolumeTwice(e->m_buffer, PercentToMillibels(EffectPercent(e->m_volume)));
}

void CSoundManager::ApplySettingsVolumes() {
    ApplyVolumes(g_SettingsValues.musicVolume, g_SettingsValues.soundVolume);
}

void CSoundManager::SetMusicVolume(int musicPercent, int effectsPercent) {
    (void)effectsPercent;
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (m_streamBuffer) m_streamBuffer->SetVolume(PercentToMillibels(ClampPercent(musicPercent)));
}

void CSoundManager::RefreshMusicVolume() {
    std::lock_guard<std::recursive_mutex> l(m_lock);
    m_pendingMusicMb = PercentToMillibels(ClampPercent(g_SettingsValues.musicVolume));
    // Only a note for the thread, which applies it once no fade is running; a change made during a
    // fade-in takes effect when the fade is over.
    m_musicVolumePending = true;
}

// ---- music, main thread ---------------------------------------------------------------------------

int CSoundManager::GetMusicState() {
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_state;
}

int CSoundManager::GetCurrentGroup() {
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_currentGroup;
}

int CSoundManager::GetRequestedGroup() {
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_requestedGroup;
}

void CSoundManager::GetMusicHistory(int out[3]) {
    // The history belongs to the thread while it runs.
    for (int i = 0; i < 3; ++i) out[i] = m_history[i];
}

void CSoundManager::SetMusicClock(MusicClock* clock) {
    // The running thread reads m_clock on every turn, so the clock cannot be changed under it.
    // Null brings back the default clock.
    if (m_thread.joinable()) return;
    m_clock = clock ? clock : &m_defaultClock;
}

void CSoundManager::PlayMusic(int group, int fadeOutMs) {
    std::lock_guard<std::recursive_mutex> l(m_lock);
    // While one group fades out, the group to compare with is the one already waiting. Asking
    // again for the group that is fading is a new request and brings it back afterwards.
    if (m_state == MUSIC_FADING_OUT) {
        if (group == m_requestedGroup) return;
    } else if (group == m_currentGroup) {
        return;
    }
    m_requestedGroup = group;
    switch (m_state) {
    case MUSIC_IDLE:
        m_currentGroup = group;
        m_requestedGroup = -1;
        LoadMusicGroup(group);
        // Group 0 or below just empties the track list and stays silent.
        if (group >= 1) StartMusic();
        break;
    case MUSIC_PLAYING:
    case MUSIC_FADING_IN:
        // The state stays in fade-out until the thread reaches silence. Since Update starts only
        // groups above 0, asking for group 0 here fades the music away for good.
        m_fadeOutTime = (uint32_t)fadeOutMs;
        BeginMusicFadeOut();
        break;
    default:   // fading out or stopped: the request waits for Update
        break;
    }
}

void CSoundManager::Update(double dt) {
    (void)dt;
    std::lock_guard<std::recursive_mutex> l(m_lock);
    // This test comes before the join below, so a waiting group starts on the Update call after
    // the one that joined the old thread.
    if (m_state == MUSIC_IDLE && m_requestedGroup > 0) {
        const int group = m_requestedGroup;
        LoadMusicGroup(group);
        m_currentGroup = group;
        m_requestedGroup = -1;
        StartMusic();
    }
    // The thread sets the stopped state under the lock but closes its streams afterwards, so
    // m_threadDone is needed as well. By then it no longer takes the lock, and joining while
    // holding it cannot deadlock.
    if (m_state == MUSIC_STOPPED && m_thread.joinable() && m_threadDone.load()) {
        m_currentGroup = -1;
        m_state = MUSIC_IDLE;
        m_stopEvent.Reset();
        m_thread.join();   // it has already left its loop
        m_threadDone = false;
    }
}

void CSoundManager::LoadMusicGroup(int group) {
    // The thread reads m_tracks directly, so the list may change only when no thread is left.
    if (m_state != MUSIC_IDLE || m_thread.joinable()) return;
    ClearMusicTracks();
    const char* const* files = nullptr;
    size_t count = 0;
    // The counts are written by hand and must match the lengths of the arrays above. An unknown
    // group leaves the list empty.
    switch (group) {
    case MUSIC_GROUP_MENU: files = kMenuFiles; count = 1; break;
    case MUSIC_GROUP_GAME: files = kGameFiles; count = 5; break;
    case MUSIC_GROUP_MINIGAME: files = kMinigameFiles; count = 1; break;
    case MUSIC_GROUP_OUTRO: files = kOutroFiles; count = 1; break;
    default: break;
    }
    for (size_t i = 0; i < count; ++i) AddMusicTrack(files[i]);
    m_currentGroup = group;
}

bool CSoundManager::AddMusicTrack(const char* file) {
    if (!g_pResourceManager || !file) return false;
    CResourceManager::RawData* raw = g_pResourceManager->GetSoundData(file);
    if (!raw || !raw->data) return false;
    MusicTrack t;
    t.file = file;
    // The track only borrows the resource manager's bytes, which must stay loaded for as long as
    // the thread may play them. A file that is not found is left out of the list.
    t.data = static_cast<const uint8_t*>(raw->data);
    t.size = raw->size;
    m_tracks.push_back(t);
    return true;
}

void CSoundManager::ClearMusicTracks() { m_tracks.clear(); }

void CSoundManager::StartMusic() {
    // PlayMusic and Update already hold this lock when they call, which is why the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (m_currentGroup < 1 || m_state != MUSIC_IDLE) return;
    const int m = PercentToMillibels(ClampPercent(g_SettingsValues.musicVolume));
    m_fadeStart = -10000;
    m_fadeTarget = m;
    // The distance from silence to the target: for a target of -1666 it is 8334.
    m_fadeDelta = m + 10000.0;
    m_fadeDuration = FADE_IN_MS;
    m_fadeStartTime = m_clock->Now();
    // The fade is timed from the thread's first step, so the time spent opening files and filling
    // the buffer does not shorten it.
    m_fadeRestart = true;
    if (m_streamBuffer) m_streamBuffer->SetVolume(-10000);
    // The thread may already be running when the state changes, but its loop waits for the lock
    // held here and so never sees the idle state. If no thread starts, the state stays idle.
    if (StartStreamThread()) m_state = MUSIC_FADING_IN;
}

void CSoundManager::BeginMusicFadeOut() {
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (m_state != MUSIC_PLAYING && m_state != MUSIC_FADING_OUT && m_state != MUSIC_FADING_IN) return;
    // Always from the full music volume, also when a fade-in is cut short.
    const int m = PercentToMillibels(ClampPercent(g_SettingsValues.musicVolume));
    m_fadeStart = m;
    m_fadeTarget = -10000;
    m_fadeDelta = -10000.0 - m;
    m_fadeStartTime = m_clock->Now();
    m_fadeRestart = true;
    m_fadeDuration = m_fadeOutTime;
    m_state = MUSIC_FADING_OUT;
}

bool CSoundManager::StartStreamThread() {
    // Assigning to a std::thread that is still joinable would end the program, hence the last
    // test.
    if (!m_streamBuffer || m_state != MUSIC_IDLE || m_tracks.empty() || m_thread.joinable()) return false;
    // The thread has its own generator: the engine's is the main thread's.
    m_rngSeed = g_pPyx ? (uint32_t)g_pPyx->Random_Int(1, 0x7FFFFFFE) : 1u;
    m_rng.seed(m_rngSeed);
    m_threadDone = false;
    m_thread = std::thread(&CSoundManager::StreamMusic, this);
    return true;
}

// ---- music, the thread ----------------------------------------------------------------------------

int CSoundManager::RandomInt(int min, int max) {
    if (max <= min) return min;
    // Both ends are included: RandomInt(3, 4) is 3 plus the remainder of a division by 2.
    return min + (int)(m_rng() % (uint32_t)(max - min + 1));
}

int CSoundManager::ChooseMusicTrack(int trackCount, const int history[3], uint32_t draw) {
    if (trackCount < 2) return 0;
    // The last file is the silence and is not a candidate.
    const int music = trackCount - 1;
    std::vector<int> allowed;
    for (int i = 0; i < music; ++i)
        if (i != history[0] && i != history[1]) allowed.push_back(i);
    // Fewer than three music tracks (files missing): relax the rule instead of searching forever.
    if (allowed.empty())
        for (int i = 0; i < music; ++i)
            if (i != history[0]) allowed.push_back(i);
    if (allowed.empty())
        for (int i = 0; i < music; ++i) allowed.push_back(i);
    // With 5 files and a history of 2 and 0, tracks 1 and 3 remain; a draw of 7 takes index 7 mod
    // 2 = 1, which is track 3. The starting history of -1 excludes nothing.
    return allowed[draw % allowed.size()];
}

bool CSoundManager::OpenOggStream(OggStream* slot, MusicTrack& track) {
    slot->Close();
    // The reading position lives in the slot, so two streams over the same file advance
    // separately.
    slot->mem.data = track.data;
    slot->mem.size = track.size;
    slot->mem.position = 0;
    if (ov_open_callbacks(&slot->mem, slot->vf, nullptr, 0, kMemoryCallbacks) != 0) {
        // A bad file comes round again in the playlist; the mark limits the message to one per
        // loaded track.
        if (!track.reported) std::fprintf(stderr, "Music: %s is not an Ogg Vorbis file, skipped\n", track.file.c_str());
        track.reported = true;
        return false;
    }
    slot->open = true;
    vorbis_info* vi = ov_info(slot->vf, -1);
    if (!vi) {
        slot->Close();
        return false;
    }
    // The stream buffer is 16-bit stereo at 44,100 Hz; anything else would play at the wrong speed.
    if (vi->channels != 2 || vi->rate != 44100) {
        if (!track.reported)
            std::fprintf(stderr, "Music: %s is not stereo at 44100 Hz (%d channels, %ld Hz), skipped\n",
                         track.file.c_str(), vi->channels, vi->rate);
        track.reported = true;
        slot->Close();
        return false;
    }
    slot->ended = false;
    return true;
}

bool CSoundManager::QueueNextTrack() {
    // Called on every turn of the thread, but does nothing while a next stream is already waiting.
    if (m_nextStream || m_tracks.empty()) return false;
    const int n = (int)m_tracks.size();
    // The slot not being played, so the current stream keeps decoding while the next is opened.
    OggStream* slot = m_currentStream == &m_slots[0] ? &m_slots[1] : &m_slots[0];
    bool opened = false;
    // The cursor below moves on even when opening fails, so a bad file is passed over and the next
    // turn tries the following one.
    if (m_cursor >= 0 && m_cursor < n && OpenOggStream(slot, m_tracks[m_cursor])) {
        m_nextStream = slot;
        opened = true;
    }

    if (n == 1) {
        m_cursor = 0;
    } else if (m_cursor < n - 1) {
        m_history[2] = m_history[1];
        m_history[1] = m_history[0];
        m_history[0] = m_cursor;
        // The silence follows each music track three or four times. With 3, its three turns count
        // down 2, 1, 0, and at 0 a new music track is drawn. The history records tracks as they
        // are queued, not as they are heard.
        m_silenceRepeats = RandomInt(3, 4);
        m_cursor = n - 1;
    } else {
        --m_silenceRepeats;
        if (m_silenceRepeats <= 0) m_cursor = ChooseMusicTrack(n, m_history, m_rng());
    }
    return opened;
}

bool CSoundManager::FillStreamChunk(int chunk) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!m_streamBuffer->Lock((uint32_t)chunk * STREAM_CHUNK_BYTES, STREAM_CHUNK_BYTES, &p1, &n1, &p2, &n2))
        return false;
    char* dst = static_cast<char*>(p1);
    uint32_t written = 0;
    if (m_currentStream && !m_currentStream->ended) {
        while (written < n1) {
            int section = 0;
            long r = ov_read(m_currentStream->vf, dst + written, (int)(n1 - written), 0, 2, 1, &section);
            // End and error are treated alike. The rest of the chunk becomes silence, and the next
            // stream begins with the following chunk.
            if (r <= 0) {
                m_currentStream->ended = true;
                break;
            }
            written += (uint32_t)r;
        }
    }
    std::memset(dst + written, 0, n1 - written);
    if (p2 && n2) std::memset(p2, 0, n2);   // a chunk never wraps; keep the tail silent anyway
    m_streamBuffer->Unlock();

    // Close keeps the ended mark, which the next test needs. Without a queued stream the current
    // one becomes null, and chunks are silent until one is ready.
    if (m_currentStream && m_currentStream->ended) m_currentStream->Close();
    if (!m_currentStream || m_currentStream->ended) {
        m_currentStream = m_nextStream;
        m_nextStream = nullptr;
    }
    return true;
}

bool CSoundManager::StepFade(uint32_t now) {
    // The first step only takes the starting time and leaves the volume as it is.
    if (m_fadeRestart) {
        m_fadeStartTime = now;
        m_fadeRestart = false;
        return false;
    }
    // Unsigned subtraction survives the wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const uint32_t t = now - m_fadeStartTime;
    // Rounded to the nearest hundredth of a decibel (the values are negative).
    if (t < m_fadeDuration) {
        // Halfway through a 1500 ms fade-out from 0, t = 750 gives -5000. A duration of 0 never
        // gets here, so there is no division by zero.
        m_streamBuffer->SetVolume((int)std::floor(t * m_fadeDelta / m_fadeDuration + m_fadeStart + 0.5));
        return false;
    }
    m_streamBuffer->SetVolume((int)std::floor(m_fadeTarget + 0.5));
    return true;
}

void CSoundManager::StreamMusic() {
    const int n = (int)m_tracks.size();
    m_cursor = n < 2 ? 0 : ChooseMusicTrack(n, m_history, m_rng());
    m_silenceRepeats = 0;
    m_currentStream = m_nextStream = nullptr;
    // The first stream becomes current and a second is opened at once, so that one is ready when
    // the first ends.
    if (QueueNextTrack()) {
        m_currentStream = m_nextStream;
        m_nextStream = nullptr;
        QueueNextTrack();
    }
    m_fillIndex = 0;
    // Every chunk is filled before playback starts at chunk 0, so refilling first has work when
    // the position enters chunk 1.
    for (int i = 0; i < STREAM_CHUNKS; ++i) FillStreamChunk(i);
    m_streamBuffer->SetPosition(0);
    m_streamBuffer->Play(true);

    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> l(m_lock);
            const uint32_t now = m_clock->Now();
            if (m_state == MUSIC_FADING_IN) {
                if (StepFade(now)) m_state = MUSIC_PLAYING;
            } else if (m_state == MUSIC_FADING_OUT) {
                if (StepFade(now)) {
                    // The thread only marks the end; Update joins it and returns the state to
                    // idle.
                    m_state = MUSIC_STOPPED;
                    break;
                }
            } else if (m_musicVolumePending) {
                m_streamBuffer->SetVolume(m_pendingMusicMb);
                m_musicVolumePending = false;
            }
            uint32_t pos = 0;
            m_streamBuffer->GetPosition(&pos);
            const int playing = (int)(pos / STREAM_CHUNK_BYTES) % STREAM_CHUNKS;
            // Refills the chunks the position has left and stops short of the one being heard:
            // with m_fillIndex 1 and playing 3, chunks 1 and 2 are written.
            while (m_fillIndex != playing) {
                FillStreamChunk(m_fillIndex);
                m_fillIndex = (m_fillIndex + 1) % STREAM_CHUNKS;
            }
            QueueNextTrack();
        }
        // Waits outside the lock, so the main thread can get in between turns. A stop request ends
        // the wait early and leaves m_state alone; StopStreamThread resets it.
        if (m_clock->WaitForStop(m_stopEvent, 50)) break;
    }

    m_slots[0].Close();
    m_slots[1].Close();
    m_currentStream = m_nextStream = nullptr;
    m_streamBuffer->Stop();
    // Must stay the last step, as it tells Update that the thread is finished with the streams and
    // the buffer.
    m_threadDone = true;
}
