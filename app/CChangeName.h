// The change-player dialog: the players five rows at a time, scrolling, selection, a new player
// (a nested name dialog) and deletion with a confirmation.
#pragma once

#include "framework/gui/CMessage.h"

#include <cstdint>
#include <string>

class CPicturesSet;
class CEnterName;

// Sent to the owner (null sender) once the dialog has faded out; the owner deletes it then.
enum { MSG_CHANGE_NAME_CLOSED = 172 };

class CChangeName : public CMessage {
public:
    enum { ROWS = 5 };
    enum {
        ELEMENT_OK = 1, ELEMENT_CANCEL = 2, ELEMENT_NEW = 3, ELEMENT_DELETE = 4,
        ELEMENT_UP = 5, ELEMENT_DOWN = 6, ELEMENT_ROW_TEXT = 10, ELEMENT_ROW = 20,
        ELEMENT_CONFIRM_NAME = 10, ELEMENT_YES = 1, ELEMENT_NO = 2,
    };

    CChangeName() = default;
    ~CChangeName() override;
    CChangeName(const CChangeName&) = delete;
    CChangeName& operator=(const CChangeName&) = delete;

    void Show(CMessage* owner);
    void OnKey(int key, int chr);
    void Update(double dt);
    void FillList();
    void OnMessage(int code, void* sender) override;

    CPicturesSet* set = nullptr;
    CPicturesSet* confirm = nullptr;
    CEnterName* newName = nullptr;
    CPicturesSet* message = nullptr;
    CMessage* owner = nullptr;
    int top = 0;
    int selected = 0;
    int rows[ROWS] = {-1, -1, -1, -1, -1};
    std::string nameAtOpening;
    uint8_t deleted = 0;
    uint8_t changed = 0;

private:
    void OnSetMessage(int code);
    void OnConfirmMessage(int code);
    void OnNameClosed();
    void OpenMessage(const char* file);
    int Count() const;
    // top so that the selected row is visible: the selection on the last row when it lies below.
    void ScrollToSelected();
};
