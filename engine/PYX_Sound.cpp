// The engine's own sound path. Its external sound library is not part of this build, so the
// library is never loaded: asking for engine sound fails the start with the library's error,
// and every sound operation takes the "not loaded" path (nothing happens; 0 for handles and
// counts, false for questions, -1 or -1.0 for the queries that report a missing value).
// The game switches engine sound off and plays everything through its own sound manager.
#include "engine/PYX_Impl.h"
#include "engine/PyxMisc.h"

void PYX_Impl::_MiscConstruct() { misc = new PyxMisc(); }

void PYX_Impl::_MiscDestruct() {
    delete misc;
    misc = nullptr;
}

bool PYX_Impl::_SoundInit() {
    if (!bUseSound || misc->soundLoaded) return true;
    _PostError("Can't load SNDEXT.DLL");
    return false;
}

void PYX_Impl::_SoundDone() { misc->soundLoaded = false; }

void PYX_Impl::_SoundOnUseSoundChanged() {
    if (bUseSound) _SoundInit();
    else _SoundDone();
}

pyxEffect PYX_Impl::Effect_Load(const char*, uint32_t) { return 0; }
void PYX_Impl::Effect_Free(pyxEffect) {}
pyxChannel PYX_Impl::Effect_Play(pyxEffect) { return 0; }
pyxChannel PYX_Impl::Effect_PlayEx(pyxEffect, int, int, float, bool) { return 0; }
pyxMusic PYX_Impl::Music_Load(const char*, uint32_t) { return 0; }
void PYX_Impl::Music_Free(pyxMusic) {}
pyxChannel PYX_Impl::Music_Play(pyxMusic, bool, int, int, int) { return 0; }
void PYX_Impl::Music_SetAmplification(pyxMusic, int) {}
int PYX_Impl::Music_GetAmplification(pyxMusic) { return -1; }
int PYX_Impl::Music_GetLength(pyxMusic) { return -1; }
void PYX_Impl::Music_SetPos(pyxMusic, int, int) {}
bool PYX_Impl::Music_GetPos(pyxMusic, int*, int*) { return false; }
void PYX_Impl::Music_SetInstrVolume(pyxMusic, int, int) {}
int PYX_Impl::Music_GetInstrVolume(pyxMusic, int) { return -1; }
void PYX_Impl::Music_SetChannelVolume(pyxMusic, int, int) {}
int PYX_Impl::Music_GetChannelVolume(pyxMusic, int) { return -1; }
pyxStream PYX_Impl::Stream_Load(const char*, uint32_t) { return 0; }
void PYX_Impl::Stream_Free(pyxStream) {}
pyxChannel PYX_Impl::Stream_Play(pyxStream, bool, int) { return 0; }
void PYX_Impl::Channel_SetPanning(pyxChannel, int) {}
void PYX_Impl::Channel_SetVolume(pyxChannel, int) {}
void PYX_Impl::Channel_SetPitch(pyxChannel, float) {}
void PYX_Impl::Channel_Pause(pyxChannel) {}
void PYX_Impl::Channel_Resume(pyxChannel) {}
void PYX_Impl::Channel_Stop(pyxChannel) {}
void PYX_Impl::Channel_PauseAll() {}
void PYX_Impl::Channel_ResumeAll() {}
void PYX_Impl::Channel_StopAll() {}
bool PYX_Impl::Channel_IsPlaying(pyxChannel) { return false; }
float PYX_Impl::Channel_GetLength(pyxChannel) { return -1.0f; }
float PYX_Impl::Channel_GetPos(pyxChannel) { return -1.0f; }
void PYX_Impl::Channel_SetPos(pyxChannel, float) {}
void PYX_Impl::Channel_SlideTo(pyxChannel, float, int, int, float) {}
bool PYX_Impl::Channel_IsSliding(pyxChannel) { return false; }
