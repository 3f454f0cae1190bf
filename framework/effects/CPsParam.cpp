/*
 * Fills particle descriptions from the attributes of one top-level "ps" XML element. Load fetches
 * the text and hands it to LoadFromText, which parses it, finds the element and walks tables that
 * pair an attribute name with a pointer to the member it fills. CPsParam also resolves its
 * picture, shows messages and remembers file names that failed, while CCpsParam has no picture,
 * shows no messages and keeps no such memory. Values go straight into the object as they are read,
 * so a failed load can leave it partly filled and callers must go by the returned result.
 */
#include "framework/effects/CPsParam.h"

#include "engine/platform/Platform.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/Globals.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace effectxml {

// Looks only at the document's top-level elements, with a case-sensitive match; the first "ps"
// wins and one nested deeper is not found. The result points into doc and dies with it.
const TiXmlElement* FindPs(const TiXmlDocument& doc) {
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement())
        if (e->ValueStr() == "ps") return e;
    return nullptr;
}

// A missing or non-numeric attribute leaves the value as it is and reports false.
bool ReadFloat(const TiXmlElement* e, const char* name, float* out) {
    double d = 0;
    if (e->QueryDoubleAttribute(name, &d) != TIXML_SUCCESS) return false;
    *out = (float)d;
    return true;
}

// Keeps the same contract as ReadFloat: v takes the parsed number and *out is written only on
// success, so a default already in the field survives.
bool ReadInt(const TiXmlElement* e, const char* name, int* out) {
    int v = 0;
    if (e->QueryIntAttribute(name, &v) != TIXML_SUCCESS) return false;
    *out = v;
    return true;
}

// Lower-cases the name so that spellings differing only in case share one entry in the sets below:
// "Fire.PSI" and "fire.psi" both give "fire.psi". Null gives an empty key. The cast to unsigned
// char is needed because tolower is undefined for negative values other than EOF.
std::string Key(const char* name) {
    std::string k = name ? name : "";
    for (char& c : k) c = (char)std::tolower((unsigned char)c);
    return k;
}

}  // namespace effectxml

namespace {

using namespace effectxml;

// Names whose load has failed: a missing description is reported once and not read again.
std::set<std::string>& FailedPsNames() {
    static std::set<std::string> names;
    return names;
}
// Lower-cased picture names that have had their message box. Like the set above, it is built on
// first use and keeps its entries until ForgetFailures empties it.
std::set<std::string>& ReportedTextures() {
    static std::set<std::string> names;
    return names;
}

// Ties an attribute name to the CPsParam member it fills. When required is false a missing
// attribute is accepted and the member keeps its earlier value, such as the default 2 of
// OriginXAmplitude in a fresh object.
struct FloatField {
    const char* name;
    float CPsParam::*field;
    bool required;
};

const FloatField kPsFloats[] = {
    {"Lifetime", &CPsParam::Lifetime, true},
    {"ParticleLifeMin", &CPsParam::ParticleLifeMin, true},
    {"ParticleLifeMax", &CPsParam::ParticleLifeMax, true},
    {"Direction", &CPsParam::Direction, true},
    {"Spread", &CPsParam::Spread, true},
    {"SpeedMin", &CPsParam::SpeedMin, true},
    {"SpeedMax", &CPsParam::SpeedMax, true},
    {"GravityMin", &CPsParam::GravityMin, true},
    {"GravityMax", &CPsParam::GravityMax, true},
    {"RadialAccelMin", &CPsParam::RadialAccelMin, true},
    {"RadialAccelMax", &CPsParam::RadialAccelMax, true},
    {"TangentialAccelMin", &CPsParam::TangentialAccelMin, true},
    {"TangentialAccelMax", &CPsParam::TangentialAccelMax, true},
    {"InitialDistMin", &CPsParam::InitialDistMin, false},
    {"InitialDistMax", &CPsParam::InitialDistMax, false},
    {"FadeIn", &CPsParam::FadeIn, false},
    {"FadeOut", &CPsParam::FadeOut, false},
    {"OriginXAmplitude", &CPsParam::OriginXAmplitude, false},
    {"OriginYAmplitude", &CPsParam::OriginYAmplitude, false},
    {"SizeStart", &CPsParam::SizeStart, true},
    {"SizeEnd", &CPsParam::SizeEnd, true},
    {"SizeVar", &CPsParam::SizeVar, true},
    {"SpinStart", &CPsParam::SpinStart, true},
    {"SpinEnd", &CPsParam::SpinEnd, true},
    {"SpinVar", &CPsParam::SpinVar, true},
    {"ColorVar", &CPsParam::ColorVar, true},
    {"AlphaVar", &CPsParam::AlphaVar, true},
    {"ColorStartR", &CPsParam::ColorStartR, true},
    {"ColorStartG", &CPsParam::ColorStartG, true},
    {"ColorStartB", &CPsParam::ColorStartB, true},
    {"ColorStartA", &CPsParam::ColorStartA, true},
    {"ColorEndR", &CPsParam::ColorEndR, true},
    {"ColorEndG", &CPsParam::ColorEndG, true},
    {"ColorEndB", &CPsParam::ColorEndB, true},
    {"ColorEndA", &CPsParam::ColorEndA, true},
};

// Has no required flag: LoadFromText ignores what ReadInt returns for these, so an absent
// attribute just leaves the member as it was.
struct IntField {
    const char* name;
    int CPsParam::*field;
};

const IntField kPsInts[] = {
    {"BlendMode", &CPsParam::BlendMode},       {"ParticleHotX", &CPsParam::ParticleHotX},
    {"ParticleHotY", &CPsParam::ParticleHotY}, {"ParticleWidth", &CPsParam::ParticleWidth},
    {"ParticleHeight", &CPsParam::ParticleHeight}, {"nEmission", &CPsParam::nEmission},
    {"bRelative", &CPsParam::bRelative},       {"bRandomAngle", &CPsParam::bRandomAngle},
};

// Needs its own type because a pointer to a CPsParam member cannot be applied to a CCpsParam, even
// where the field names match.
struct CpsFloatField {
    const char* name;
    float CCpsParam::*field;
    bool required;
};

const CpsFloatField kCpsFloats[] = {
    {"Lifetime", &CCpsParam::Lifetime, true},
    {"ParticleLifeMin", &CCpsParam::ParticleLifeMin, true},
    {"ParticleLifeMax", &CCpsParam::ParticleLifeMax, true},
    {"Direction", &CCpsParam::Direction, true},
    {"Spread", &CCpsParam::Spread, true},
    {"SpeedMin", &CCpsParam::SpeedMin, true},
    {"SpeedMax", &CCpsParam::SpeedMax, true},
    {"GravityMin", &CCpsParam::GravityMin, true},
    {"GravityMax", &CCpsParam::GravityMax, true},
    {"RadialAccelMin", &CCpsParam::RadialAccelMin, true},
    {"RadialAccelMax", &CCpsParam::RadialAccelMax, true},
    {"TangentialAccelMin", &CCpsParam::TangentialAccelMin, true},
    {"TangentialAccelMax", &CCpsParam::TangentialAccelMax, true},
    {"OriginXAmplitude", &CCpsParam::OriginXAmplitude, false},
    {"OriginYAmplitude", &CCpsParam::OriginYAmplitude, false},
    {"InitialDistMin", &CCpsParam::InitialDistMin, false},
    {"InitialDistMax", &CCpsParam::InitialDistMax, false},
    {"ScaleStart", &CCpsParam::ScaleStart, true},
    {"ScaleEnd", &CCpsParam::ScaleEnd, true},
    {"ScaleVar", &CCpsParam::ScaleVar, true},
    {"SpinStart", &CCpsParam::SpinStart, true},
    {"SpinEnd", &CCpsParam::SpinEnd, true},
    {"SpinVar", &CCpsParam::SpinVar, true},
    {"AlphaMultiplierStart", &CCpsParam::AlphaMultiplierStart, true},
    {"AlphaMultiplierEnd", &CCpsParam::AlphaMultiplierEnd, true},
    {"AlphaVar", &CCpsParam::AlphaVar, true},
};

}  // namespace

void CPsParam::ForgetFailures() {
    FailedPsNames().clear();
    ReportedTextures().clear();
}

bool CPsParam::Load(const char* file) {
    if (!file) return false;
    std::string key = Key(file);
    // A name that failed before stops here, with no reading and no second message, even if the
    // file has appeared since; ForgetFailures lifts this.
    if (FailedPsNames().count(key)) return false;
    char* text = CResourceManager::LoadTextResource(file);
    if (!text) {
        FailedPsNames().insert(key);
        plat::MessageBox(file, "Cannot find particle");
        return false;
    }
    bool ok = LoadFromText(text, file);
    // Nothing kept in the object points into the text: texName is a copy and the numbers are
    // converted, so the buffer can go whatever the outcome.
    std::free(text);
    // Malformed text and a missing picture count as failures of the description too, not just an
    // unreadable file.
    if (!ok) FailedPsNames().insert(key);
    return ok;
}

// Called directly, this neither checks nor adds to the failed names; Load does both around it.
bool CPsParam::LoadFromText(const char* text, const char* name) {
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text, name ? name : "particle description")) return false;
    const TiXmlElement* ps = FindPs(doc);
    if (!ps) {
        std::fprintf(stderr, "particle description %s: no \"ps\" element\n", name ? name : "");
        return false;
    }
    for (const IntField& f : kPsInts) ReadInt(ps, f.name, &(this->*f.field));
    for (const FloatField& f : kPsFloats) {
        if (!ReadFloat(ps, f.name, &(this->*f.field)) && f.required) {
            std::fprintf(stderr, "particle description %s: missing \"%s\"\n", name ? name : "", f.name);
            return false;
        }
    }
    const char* tex = ps->Attribute("Tex");
    if (!tex) {
        std::fprintf(stderr, "particle description %s: missing \"Tex\"\n", name ? name : "");
        return false;
    }
    // tex points into doc, which is destroyed on return, so the name is copied.
    texName = tex;
    sprite = g_pResourceManager ? g_pResourceManager->GetSprite(tex, false) : nullptr;
    // The numbers and texName are already stored by now, yet the load still fails without a
    // picture. That includes the case where no resource manager exists.
    if (!sprite) {
        // Several descriptions may share a missing picture: one message for it is enough.
        if (ReportedTextures().insert(Key(tex)).second) plat::MessageBox(tex, "Cannot find texture for particle");
        else std::fprintf(stderr, "Cannot find texture for particle: %s\n", tex);
        return false;
    }
    return true;
}

// Keeps no record of failures, so a bad file is read again on each call.
bool CCpsParam::Load(const char* file) {
    if (!file) return false;
    char* text = CResourceManager::LoadTextResource(file);
    if (!text) return false;
    bool ok = LoadFromText(text, file);
    std::free(text);
    return ok;
}

bool CCpsParam::LoadFromText(const char* text, const char* name) {
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text, name ? name : "particle description")) return false;
    const TiXmlElement* ps = FindPs(doc);
    if (!ps) return false;
    // Unlike in CPsParam, the integer attributes are required here. They are checked before the
    // floats, so a missing one leaves the floats untouched.
    if (!ReadInt(ps, "nEmission", &nEmission)) return false;
    if (!ReadInt(ps, "bRelative", &bRelative)) return false;
    if (!ReadInt(ps, "bAlwaysMoveParticles", &bAlwaysMoveParticles)) return false;
    for (const CpsFloatField& f : kCpsFloats)
        if (!ReadFloat(ps, f.name, &(this->*f.field)) && f.required) return false;
    return true;
}
