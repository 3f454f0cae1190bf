// The one way in for every XML file the game reads: the text comes through the resource cache,
// is parsed as 8-bit Windows-1252 text (never UTF-8), and is refused before parsing when it nests
// deeper than any of our files does (the parser descends once per level and would run out of
// stack). Every failure names the file on stderr.
#pragma once

#include <tinyxml.h>

#include <cstddef>

// Deepest element nesting a data file may have; ours nest a handful of levels.
const int kXmlMaxNesting = 100;
// The longest XML text read, in bytes: the parsed document takes up to fifty times the text.
// Ours are at most a few tens of KB; each player takes a few KB of "Profiles.dat".
const size_t kXmlMaxBytes = size_t(8) << 20;

// True when no element of `text` sits deeper than `limit` (counted generously: opening tags that
// are not self-closing; comments, CDATA, declarations and closing tags skipped).
bool XmlNestingWithin(const char* text, int limit);

// Parses `text` into `doc`. False, with a line on stderr naming `what`, when the text is null,
// longer than kXmlMaxBytes, nests too deep or does not parse.
bool ParseXmlText(TiXmlDocument& doc, const char* text, const char* what);

// Reads `file` through CResourceManager::LoadTextResource and parses it as above. False, with a
// line on stderr, when the file is missing, too deep or malformed.
bool LoadXmlFile(const char* file, TiXmlDocument& doc);
