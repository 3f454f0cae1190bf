/*
 * Puts two checks in front of the TinyXML parser: first a byte limit, then a scan of element
 * nesting. The nesting scan walks the whole string, so it runs only on text already known to end
 * within the limit. The document passed in is cleared only once both checks have passed.
 */
#include "framework/resources/XmlFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/resources/CResourceManager.h"

bool XmlNestingWithin(const char* s, int limit) {
    if (!s) return true;
    int depth = 0;
    while (*s) {
        if (*s != '<') {
            ++s;
            continue;
        }
        const char* skipTo = nullptr;
        bool special = s[1] == '?' || s[1] == '!' || s[1] == '/';
        if (strncmp(s, "<!--", 4) == 0) skipTo = strstr(s + 4, "-->");
        else if (strncmp(s, "<![CDATA[", 9) == 0) skipTo = strstr(s + 9, "]]>");
        else if (special) skipTo = strchr(s + 1, '>');
        if (skipTo || special) {
            if (!skipTo) return true;   // unterminated: the parser stops there
            if (s[1] == '/' && depth > 0) --depth;
            // This lands inside the terminator of a comment or CDATA section; what is left of it
            // holds no '<', so the loop steps over it.
            s = skipTo + 1;
            continue;
        }
        const char* p = s + 1;
        char quote = 0;
        // A '>' inside a quoted attribute value does not end the tag.
        while (*p && (quote || *p != '>')) {
            if (quote) {
                if (*p == quote) quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            }
            ++p;
        }
        if (!*p) return true;
        // With limit 1, `<a><b/><c>` goes to depth 1, stays there at the self-closing b, and fails
        // at c.
        if (p[-1] != '/' && ++depth > limit) return false;
        s = p + 1;
    }
    return true;
}

bool ParseXmlText(TiXmlDocument& doc, const char* text, const char* what) {
    if (!what) what = "(text)";
    if (!text) {
        fprintf(stderr, "%s: cannot be read\n", what);
        return false;
    }
    if (strnlen(text, kXmlMaxBytes + 1) > kXmlMaxBytes) {
        fprintf(stderr, "%s: longer than the %zu bytes an XML file may have, not read\n", what, kXmlMaxBytes);
        return false;
    }
    if (!XmlNestingWithin(text, kXmlMaxNesting)) {
        fprintf(stderr, "%s: nests deeper than %d elements, not read\n", what, kXmlMaxNesting);
        return false;
    }
    // Without this, nodes from an earlier parse would stay in a reused document.
    doc.Clear();
    doc.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
    if (doc.Error()) {
        fprintf(stderr, "%s: does not parse (%s, line %d)\n", what, doc.ErrorDesc(), doc.ErrorRow());
        return false;
    }
    return true;
}

bool LoadXmlFile(const char* file, TiXmlDocument& doc) {
    char* text = CResourceManager::LoadTextResource(file);
    if (!text) {
        fprintf(stderr, "%s: cannot be read\n", file ? file : "(null)");
        return false;
    }
    bool ok = ParseXmlText(doc, text, file);
    free(text);
    return ok;
}
