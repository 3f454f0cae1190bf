// Particle descriptions read from "*.psi" files, and the picture-less "cps" descriptions the loading
// screen can cache. Both are owned by the resource cache.
#pragma once

#include <string>

class CSprite;

class CPsParam {
public:
    std::string texName;
    int BlendMode = 0;
    int ParticleHotX = 0, ParticleHotY = 0;
    int ParticleWidth = 0, ParticleHeight = 0;
    int nEmission = 0;
    float Lifetime = 0, ParticleLifeMin = 0, ParticleLifeMax = 0, Direction = 0, Spread = 0;
    int bRelative = 0;
    float SpeedMin = 0, SpeedMax = 0, GravityMin = 0, GravityMax = 0;
    float RadialAccelMin = 0, RadialAccelMax = 0, TangentialAccelMin = 0, TangentialAccelMax = 0;
    float OriginXAmplitude = 2, OriginYAmplitude = 2;
    float InitialDistMin = 0, InitialDistMax = 0;
    float FadeIn = 0, FadeOut = 0;
    float SizeStart = 0, SizeEnd = 0, SizeVar = 0;
    float SpinStart = 0, SpinEnd = 0, SpinVar = 0;
    float ColorStartR = 0, ColorStartG = 0, ColorStartB = 0, ColorStartA = 0;
    float ColorEndR = 0, ColorEndG = 0, ColorEndB = 0, ColorEndA = 0;
    float ColorVar = 0, AlphaVar = 0;
    CSprite* sprite = nullptr;   // owned by the resource cache
    int bRandomAngle = 0;

    // Reads a "*.psi" file. False when it cannot be read or is malformed, or its picture is missing.
    bool Load(const char* file);
    // The same from text already in memory (name is used in messages only).
    bool LoadFromText(const char* text, const char* name);
    // Lets names that failed to load be read again and reported again (tests, cache clears).
    static void ForgetFailures();
};

class CCpsParam {
public:
    int nEmission = 0;
    float Lifetime = 0, ParticleLifeMin = 0, ParticleLifeMax = 0, Direction = 0, Spread = 0;
    int bRelative = 0, bAlwaysMoveParticles = 0;
    float SpeedMin = 0, SpeedMax = 0, GravityMin = 0, GravityMax = 0;
    float RadialAccelMin = 0, RadialAccelMax = 0, TangentialAccelMin = 0, TangentialAccelMax = 0;
    float OriginXAmplitude = 2, OriginYAmplitude = 2;
    float InitialDistMin = 0, InitialDistMax = 0;
    float ScaleStart = 0, ScaleEnd = 0, ScaleVar = 0;
    float SpinStart = 0, SpinEnd = 0, SpinVar = 0;
    float AlphaMultiplierStart = 0, AlphaMultiplierEnd = 0, AlphaVar = 0;

    // Reads a "cps" description (no picture); false when unreadable or an attribute is missing.
    bool Load(const char* file);
    bool LoadFromText(const char* text, const char* name = nullptr);   // name: for messages
};

// Helpers shared by the effect-description readers.
class TiXmlDocument;
class TiXmlElement;
namespace effectxml {
const TiXmlElement* FindPs(const TiXmlDocument& doc);
bool ReadFloat(const TiXmlElement* e, const char* name, float* out);
bool ReadInt(const TiXmlElement* e, const char* name, int* out);
std::string Key(const char* name);
}
