// The help screen: nine pages "helps\%d.xml" under a common back picture and a navigation bar;
// pages 8 and 9 carry the outside links of "links.txt".
#pragma once

#include "framework/gui/CMessage.h"

#include <cstdint>

class CPicturesSet;

// Sent to the owner (null sender) once the help has faded out; the owner deletes it then.
enum { MSG_HELP_CLOSED = 1031 };

class CHelp : public CMessage {
public:
    enum { FIRST_PAGE = 1, LAST_PAGE = 9, FIRST_LINK_PAGE = 8 };
    // Interface elements; link elements on pages 8 and 9.
    enum { ELEMENT_PREVIOUS = 1, ELEMENT_NEXT = 2, ELEMENT_CLOSE = 3, ELEMENT_LINK = 100,
           ELEMENT_LINK_HIGHLIGHT = 200 };
    enum { Z_BACK = 130, Z_PAGE = 131, Z_INTERFACE = 132 };

    CHelp();
    ~CHelp() override;
    CHelp(const CHelp&) = delete;
    CHelp& operator=(const CHelp&) = delete;

    // raised: the sets use z 130..132 instead of the default z (over another screen's dialogs).
    void Show(CMessage* owner, int page, bool raised);
    // Link highlights on pages 8 and 9 (window coordinates).
    void OnMouseMove(double x, double y);
    void OnMessage(int code, void* sender) override;

    static bool IsLinkPage(int page) { return page >= FIRST_LINK_PAGE; }

    CPicturesSet* back = nullptr;
    CPicturesSet* iface = nullptr;
    CPicturesSet* pageSet = nullptr;
    uint8_t raised = 0;
    int page = 1;
    uint8_t closing = 0;
    CMessage* owner = nullptr;

private:
    // Deletes the page and the interface and builds them for the current page.
    void BuildPage(double pageFade, double ifaceFade);
    void HideArrows();
};
