// Ini access through the engine, on the file of PYX_INIFILE; without one the setters do
// nothing and the getters give their defaults.
#include "engine/PYX_Impl.h"
#include "engine/PyxMisc.h"

#include "engine/IniFile.h"

#include <cstring>

namespace {
// Each call reads the file afresh and each change writes it back whole, so the file is always
// the truth and other writers are not overwritten with stale values.
void IniSet(const std::string& file, const char* section, const char* key, const std::string& value) {
    if (file.empty() || !section || !key) return;
    IniFile ini;
    ini.Load(file);
    ini.SetString(section, key, value.c_str());
    ini.Save(file);
}

bool IniGet(const std::string& file, const char* section, const char* key, std::string* value) {
    if (file.empty() || !section || !key) return false;
    IniFile ini;
    if (!ini.Load(file)) return false;
    return ini.Get(section, key, value);
}
}  // namespace

void PYX_Impl::Ini_SetInt(const char* section, const char* name, int value) {
    IniSet(szIniFile, section, name, std::to_string(value));
}

int PYX_Impl::Ini_GetInt(const char* section, const char* name, int def_val) {
    std::string v;
    if (!IniGet(szIniFile, section, name, &v) || v.empty()) return def_val;
    return IniFile::LeadingInt(v.substr(0, 255));
}

void PYX_Impl::Ini_SetFloat(const char* section, const char* name, float value) {
    IniSet(szIniFile, section, name, IniFile::FormatFloat(value));
}

float PYX_Impl::Ini_GetFloat(const char* section, const char* name, float def_val) {
    std::string v;
    if (!IniGet(szIniFile, section, name, &v) || v.empty()) return def_val;
    return IniFile::LeadingFloat(v.substr(0, 255));
}

void PYX_Impl::Ini_SetString(const char* section, const char* name, const char* value) {
    IniSet(szIniFile, section, name, value ? value : "");
}

char* PYX_Impl::Ini_GetString(const char* section, const char* name, const char* def_val) {
    std::string v;
    if (!IniGet(szIniFile, section, name, &v)) v = def_val ? def_val : "";
    size_t n = v.size() < sizeof misc->iniResult - 1 ? v.size() : sizeof misc->iniResult - 1;
    memcpy(misc->iniResult, v.data(), n);
    misc->iniResult[n] = 0;
    return misc->iniResult;
}
