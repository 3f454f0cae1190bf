// The outside links the help pages open.
#pragma once

// The outside links of "links.txt" (program folder), read once per run; the help screen's pages
// 8 and 9 open them. An entry read as "NULL" stays empty.
struct LinksTable {
    enum { MAX_LINKS = 9, LINK_SIZE = 512 };
    char link[MAX_LINKS][LINK_SIZE];
    int count;
};
extern LinksTable g_Links;
// Reads the table from a plain text file (a missing file leaves it empty). Done by the first
// CMainMenu::Init of the run; tests call it directly.
void ReadLinks(const char* path);
