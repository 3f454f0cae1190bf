// Beam descriptions read from "*.psb" files; owned by the resource cache.
#pragma once

#include <string>

class CSprite;

class CBpsParam {
public:
    std::string texName;
    int BlendMode = 0;
    float Tx = 0, Ty = 0;
    float BeamWidthMin = 0, BeamWidthMax = 0;
    float BeamLengthMin = 0, BeamLengthMax = 0;
    float SpawnRadiusMin = 0, SpawnRadiusMax = 0;
    float BeamEndWidenMin = 0, BeamEndWidenMax = 0;
    float BeamLScaleMin = 0, BeamLScaleMax = 0;
    float BeamWScaleMin = 0, BeamWScaleMax = 0;
    int nEmission = 0;
    float Lifetime = 0, ParticleLifeMin = 0, ParticleLifeMax = 0, Direction = 0, Spread = 0;
    float AppearingInterval = 0;
    float StartRotVelMin = 0, StartRotVelMax = 0, RotAccelMin = 0, RotAccelMax = 0;
    float ColorVar = 0, AlphaVar = 0;
    float ColorStartR = 0, ColorStartG = 0, ColorStartB = 0, ColorStartA = 0;
    float ColorEndR = 0, ColorEndG = 0, ColorEndB = 0, ColorEndA = 0;
    CSprite* sprite = nullptr;   // owned by the resource cache

    // Reads a "*.psb" file; false (silently) when it cannot be read, is malformed or lacks its picture.
    bool Load(const char* file);
    bool LoadFromText(const char* text, const char* name = nullptr);   // name: for messages
    // Lets names that failed to load be read again (tests, cache clears).
    static void ForgetFailures();
};
