// Resources area: Resource_Load (data pack first, then plain files), paths, file search,
// zip packs.
#include "engine/PYX_Impl.h"
#include "engine/PyxRes.h"

#include "engine/CDataPack.h"
#include "engine/PackFormat.h"
#include "engine/platform/Files.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string PyxDataPath(const std::string& appFolder, const char* name) {
    std::wstring wide = StringToWide(name ? name : "");
    std::string path = plat::WideToUtf8(wide);
    if (!plat::IsAbsoluteName(name)) path = appFolder + path;
    return plat::ResolveCase(plat::SlashPath(path));
}

// ---- zip packs: minizip over a FILE* whose bytes are unscrambled as they are read ----------
namespace {
voidpf ZipOpen(voidpf, const char* filename, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return fopen(filename, "rb");
}
uLong ZipRead(voidpf, voidpf stream, void* buf, uLong size) {
    size_t n = fread(buf, 1, size, static_cast<FILE*>(stream));
    packfmt::Scramble(static_cast<uint8_t*>(buf), n);
    return uLong(n);
}
uLong ZipWrite(voidpf, voidpf, const void*, uLong) { return 0; }
long ZipTell(voidpf, voidpf stream) { return ftell(static_cast<FILE*>(stream)); }
long ZipSeek(voidpf, voidpf stream, uLong offset, int origin) {
    int how = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
    return fseek(static_cast<FILE*>(stream), long(offset), how) == 0 ? 0 : -1;
}
int ZipClose(voidpf, voidpf stream) { return fclose(static_cast<FILE*>(stream)); }
int ZipError(voidpf, voidpf stream) { return ferror(static_cast<FILE*>(stream)); }
}  // namespace

bool PyxZipOpens(const std::string& path) {
    zlib_filefunc_def io;
    io.zopen_file = ZipOpen;
    io.zread_file = ZipRead;
    io.zwrite_file = ZipWrite;
    io.ztell_file = ZipTell;
    io.zseek_file = ZipSeek;
    io.zclose_file = ZipClose;
    io.zerror_file = ZipError;
    io.opaque = nullptr;
    unzFile zip = unzOpen2(path.c_str(), &io);
    if (!zip) return false;
    unzClose(zip);
    return true;
}

static std::string Upper(std::string s) {
    for (char& c : s) c = char(toupper(static_cast<unsigned char>(c)));
    return s;
}

// The pack is named by the engine's program-folder path, so its Open lives here with the path
// helpers (CDataPack.cpp itself stays free of the engine instance).
bool CDataPack::Open() {
    if (!g_pPyxImpl) return false;
    wchar_t* w = g_pPyxImpl->Resource_MakePathW(L"data.bin");
    std::string path = plat::WideToUtf8(w);
    delete[] w;
    return OpenFile(path);
}

// ---- PYX_Impl -----------------------------------------------------------------------------
void PYX_Impl::_ResConstruct() { res = new PyxRes(); }

void PYX_Impl::_ResDestruct() {
    delete res;
    res = nullptr;
}

void PYX_Impl::_ResCloseSearch() { res->search.Close(); }

void* PYX_Impl::Resource_Load(const char* filename, uint32_t* size) {
    if (!filename) return nullptr;
    if (!plat::IsAbsoluteName(filename) && g_pDataPack) {
        if (void* p = g_pDataPack->Load(filename, size)) return p;
    }
    // The plain files are the game folder's own: a name from a data file that climbs out of it,
    // is absolute or has an empty component is refused before the file system is asked.
    if (!plat::IsContainedName(filename)) {
        std::string msg = std::string("Can't load resource: ") + filename +
                          " (a data name must be relative, without \"..\" or empty parts)";
        _PostError(msg.c_str());
        return nullptr;
    }
    void* p = plat::ReadWholeFile(PyxDataPath(szAppPath, filename), size);
    // A miss is the caller's to report: many names are looked for that need not exist.
    if (!p) _SetError((std::string("Can't load resource: ") + filename).c_str());
    return p;
}

void PYX_Impl::Resource_Free(void* p) { free(p); }

bool PYX_Impl::Resource_AttachPack(const char* filename, const char* password) {
    if (!filename) return false;
    std::string path = Resource_MakePath(filename);
    std::string key = Upper(path);
    for (const PyxRes::ZipPack& z : res->packs)
        if (z.name == key) return false;
    if (!PyxZipOpens(path)) return false;
    res->packs.insert(res->packs.begin(), PyxRes::ZipPack{key, password ? password : ""});
    return true;
}

void PYX_Impl::Resource_RemovePack(const char* filename) {
    if (!filename) return;
    std::string key = Upper(Resource_MakePath(filename));
    for (auto it = res->packs.begin(); it != res->packs.end(); ++it) {
        if (it->name == key) {
            res->packs.erase(it);
            return;
        }
    }
}

void PYX_Impl::Resource_RemoveAllPacks() { res->packs.clear(); }

// File-system paths here use '/', so the result is the program folder joined with the name,
// every backslash turned into '/' (a path with backslashes would not open on this system).
char* PYX_Impl::Resource_MakePath(const char* filename) {
    if (!filename) {
        res->makePath = szAppPath;
    } else {
        res->makePath = PyxDataPath(szAppPath, filename);
    }
    return &res->makePath[0];
}

wchar_t* PYX_Impl::Resource_MakePathW(const wchar_t* filename) {
    std::wstring name = filename ? filename : L"";
    std::wstring out;
    bool absolute = !name.empty() && (name[0] == L'\\' || name[0] == L'/' || (name.size() > 1 && name[1] == L':'));
    if (name.empty()) out = plat::Utf8ToWide(szAppPath);
    else if (absolute) out = name;
    else out = plat::Utf8ToWide(szAppPath) + name;
    std::replace(out.begin(), out.end(), L'\\', L'/');
    if (!name.empty()) out = plat::Utf8ToWide(plat::ResolveCase(plat::WideToUtf8(out)));
    wchar_t* w = new wchar_t[out.size() + 1];
    std::copy(out.begin(), out.end(), w);
    w[out.size()] = 0;
    return w;
}

char* PYX_Impl::Resource_EnumFiles(const char* wildcard) {
    if (wildcard) {
        res->search.Close();
        if (!res->search.Start(PyxDataPath(szAppPath, wildcard))) return nullptr;
    }
    const char* n = res->search.Next(false);
    if (!n) return nullptr;
    res->found = n;
    return &res->found[0];
}

char* PYX_Impl::Resource_EnumFolders(const char* wildcard) {
    if (wildcard) {
        res->search.Close();
        if (!res->search.Start(PyxDataPath(szAppPath, wildcard))) return nullptr;
    }
    const char* n = res->search.Next(true);
    if (!n) return nullptr;
    res->found = n;
    return &res->found[0];
}
