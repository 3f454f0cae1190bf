// The story screen: the texts of one named entry of "graph\city\personage.xml" shown one after
// the other in "dialogs\personage.xml".
#pragma once

#include "framework/gui/CMessage.h"

#include <string>

class CPicturesSet;

// Sent to the owner (null sender) once the story has faded out; the owner deletes it then.
enum { MSG_PERSONAGE_FINISHED = 9998 };

class CPersonage : public CMessage {
public:
    enum { ELEMENT_NEXT = 1000, ELEMENT_FIRST_TEXT = 10 };
    // The box on the parchment of "dialogs\personage.xml" that every text is laid out in.
    enum { TEXT_X1 = 352, TEXT_Y1 = 256, TEXT_X2 = 902, TEXT_Y2 = 451 };

    CPersonage();
    ~CPersonage() override;
    CPersonage(const CPersonage&) = delete;
    CPersonage& operator=(const CPersonage&) = delete;

    void Init(CMessage* owner, const char* name);
    // Counts the pause down and shows the set when it runs out; the owner calls it every frame.
    void Update(double dt);
    void OnMessage(int code, void* sender) override;

    // The text with its first "%s" replaced by name (the text is never used as a format).
    static std::string SubstituteName(const char* text, const char* name);

    int current = 0;
    int count = 0;
    CPicturesSet* set = nullptr;
    double pause = 0.0;   // negative once shown
    CMessage* owner = nullptr;
};
