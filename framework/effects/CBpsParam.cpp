/*
 * Fills a beam description from XML text. Load fetches the text, passes it to LoadFromText and
 * remembers a name that failed, so it is refused without another read until ForgetFailures is
 * called. LoadFromText reads the floats through a table of names and member pointers, then asks
 * g_pResourceManager for the picture. It stops at the first required attribute it cannot read, so
 * after a false result the object may be partly filled.
 */
#include "framework/effects/CBpsParam.h"

#include "framework/effects/CPsParam.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/Globals.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

using namespace effectxml;

// A static inside a function is built at first use, so the set is ready whatever the order in
// which global objects are constructed.
std::set<std::string>& FailedBpsNames() {
    static std::set<std::string> names;
    return names;
}

// Ties an attribute name to the member it fills; a new required float needs a member and one more
// row in the table.
struct FloatField {
    const char* name;
    float CBpsParam::*field;
};

// Every attribute is required except the default centre.
const FloatField kBpsFloats[] = {
    {"Lifetime", &CBpsParam::Lifetime},
    {"ParticleLifeMin", &CBpsParam::ParticleLifeMin},
    {"ParticleLifeMax", &CBpsParam::ParticleLifeMax},
    {"Direction", &CBpsParam::Direction},
    {"Spread", &CBpsParam::Spread},
    {"BeamWidthMin", &CBpsParam::BeamWidthMin},
    {"BeamWidthMax", &CBpsParam::BeamWidthMax},
    {"BeamLengthMin", &CBpsParam::BeamLengthMin},
    {"BeamLengthMax", &CBpsParam::BeamLengthMax},
    {"SpawnRadiusMin", &CBpsParam::SpawnRadiusMin},
    {"SpawnRadiusMax", &CBpsParam::SpawnRadiusMax},
    {"BeamEndWidenMin", &CBpsParam::BeamEndWidenMin},
    {"BeamEndWidenMax", &CBpsParam::BeamEndWidenMax},
    {"BeamLScaleMin", &CBpsParam::BeamLScaleMin},
    {"BeamLScaleMax", &CBpsParam::BeamLScaleMax},
    {"BeamWScaleMin", &CBpsParam::BeamWScaleMin},
    {"BeamWScaleMax", &CBpsParam::BeamWScaleMax},
    {"AppearingInterval", &CBpsParam::AppearingInterval},
    {"StartRotVelMin", &CBpsParam::StartRotVelMin},
    {"StartRotVelMax", &CBpsParam::StartRotVelMax},
    {"RotAccelMin", &CBpsParam::RotAccelMin},
    {"RotAccelMax", &CBpsParam::RotAccelMax},
    {"ColorVar", &CBpsParam::ColorVar},
    {"AlphaVar", &CBpsParam::AlphaVar},
    {"ColorStartR", &CBpsParam::ColorStartR},
    {"ColorStartG", &CBpsParam::ColorStartG},
    {"ColorStartB", &CBpsParam::ColorStartB},
    {"ColorStartA", &CBpsParam::ColorStartA},
    {"ColorEndR", &CBpsParam::ColorEndR},
    {"ColorEndG", &CBpsParam::ColorEndG},
    {"ColorEndB", &CBpsParam::ColorEndB},
    {"ColorEndA", &CBpsParam::ColorEndA},
};

}  // namespace

void CBpsParam::ForgetFailures() { FailedBpsNames().clear(); }

bool CBpsParam::Load(const char* file) {
    if (!file) return false;
    std::string key = Key(file);
    if (FailedBpsNames().count(key)) return false;
    char* text = CResourceManager::LoadTextResource(file);
    bool ok = text && LoadFromText(text, file);
    // Runs after a failed parse too, and std::free accepts the null of a failed read.
    std::free(text);
    // A missing picture, or a load before the resource manager exists, also puts the name on the
    // list.
    if (!ok) FailedBpsNames().insert(key);
    return ok;
}

bool CBpsParam::LoadFromText(const char* text, const char* name) {
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text, name ? name : "beam description")) return false;
    const TiXmlElement* ps = FindPs(doc);
    if (!ps) return false;
    ReadFloat(ps, "Tx", &Tx);
    ReadFloat(ps, "Ty", &Ty);
    // The pointer to member picks the field within this object, so one loop serves the whole
    // table.
    for (const FloatField& f : kBpsFloats)
        if (!ReadFloat(ps, f.name, &(this->*f.field))) return false;
    if (!ReadInt(ps, "BlendMode", &BlendMode)) return false;
    if (!ReadInt(ps, "nEmission", &nEmission)) return false;
    const char* tex = ps->Attribute("Tex");
    if (!tex) return false;
    texName = tex;
    sprite = g_pResourceManager ? g_pResourceManager->GetSprite(tex, false) : nullptr;
    return sprite != nullptr;
}
