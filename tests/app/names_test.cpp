// The name dialog's key rules and the change-player list: rows, scrolling, deletion, new names.
#include "app/CChangeName.h"
#include "app/CEnterName.h"
#include "framework/scene/CFont.h"
#include "tests/app/menu_env.h"

#include <gtest/gtest.h>

namespace {

// Records the codes so that a test can tell a closed dialog from one that is still up.
struct Owner : CMessage {
    std::vector<int> codes;
    void OnMessage(int code, void* sender) override { codes.push_back(code); }
};

// A null name and an empty one mean different things: null leaves the default in place and still
// replaceable, while "" is a name the player has already edited down to nothing.
struct KeyCase {
    const char* what;
    const char* before;    // nullptr: the proposed default name, untouched
    int key, chr;
    bool shift;
    const char* after;     // nullptr: the default name unchanged
};

// Sends one key to a fresh dialog per row and compares the resulting name. The character decides
// where it is usable, and the key code is the fallback: key 69 with an unusable character still
// gives "e".
TEST(EnterNameKeys, Table) {
    // The length rows sit on both sides of the limit: 11 characters take one more, 12 do not. The
    // value -23 is the byte 0xE9 read as a signed char, 233 - 256, and must be turned away just
    // like the positive one.
    const KeyCase cases[] = {
        {"first key replaces the default", nullptr, 'B', 'b', false, "b"},
        {"space first keeps the default", nullptr, 32, ' ', false, "Spieler1 "},
        {"digit replaces the default", nullptr, '7', '7', false, "7"},
        {"letter appended", "ab", 'C', 'c', false, "abc"},
        {"key code without character", "ab", 65, 0, false, "aba"},
        {"key code with Shift is upper case", "ab", 65, 0, true, "abA"},
        {"key 189 is a hyphen", "ab", 189, 0, false, "ab-"},
        {"key 190 is a full stop", "ab", 190, 0, false, "ab."},
        {"allowed sign", "ab", 0, '&', false, "ab&"},
        {"sign outside the nine is ignored", "ab", 0, '#', false, "ab"},
        {"13th character is ignored", "abcdefghijkl", 'M', 'm', false, "abcdefghijkl"},
        {"12th character is taken", "abcdefghijk", 'L', 'l', false, "abcdefghijkl"},
        {"backspace removes the last", "abc", 8, 0, false, "ab"},
        {"delete removes the last", "abc", 46, 0, false, "ab"},
        {"backspace on empty does nothing", "", 8, 0, false, ""},
        {"space is not a first character", "", 32, ' ', false, ""},
        {"non-ASCII byte without key is ignored", "ab", 0, 0xE9, false, "ab"},
        {"negative char value is ignored", "ab", 0, -23, false, "ab"},
        {"non-ASCII byte falls back to the key code", "ab", 69, 0xE9, false, "abe"},
    };
    for (const KeyCase& c : cases) {
        MenuEnv env("names_keys");
        Owner owner;
        CEnterName dialog;
        dialog.Show(&owner, true);
        // Each row depends on this default, so the whole test stops if it is not there.
        ASSERT_EQ(dialog.name, "Spieler1");
        if (c.before) {
            dialog.name = c.before;
            // Setting the name directly does not go through OnKey, so the mark has to be cleared
            // by hand. Otherwise the next letter would replace the name: "ab" and then c would
            // give "c" instead of "abc".
            dialog.untouched = 0;
        }
        // Index 16 is the virtual key code of Shift. The environment is new for each row, so a
        // pressed Shift does not carry over.
        env.pyx->keyState[16] = c.shift;
        // Sent without letting any time pass: letters are taken before the dialog has faded in,
        // whereas Enter is not.
        dialog.OnKey(c.key, c.chr);
        EXPECT_EQ(dialog.name, c.after ? c.after : "Spieler1") << c.what;
    }
}

TEST(EnterName, EnterAcceptsAndTheFadeOutReportsClosed) {
    MenuEnv env("names_enter");
    Owner owner;
    CEnterName dialog;
    dialog.Show(&owner, false);
    // Enter counts only once the dialog has begun to appear, so this wait cannot be left out.
    env.Run(1.0);
    dialog.OnKey('Z', 'z');
    dialog.OnKey(13, 13);
    // Acceptance is set at once, but the owner hears of it only after the fade-out, hence the
    // second wait before the codes are checked.
    EXPECT_EQ(dialog.accepted, 1);
    env.Run(1.0);
    ASSERT_EQ(owner.codes, std::vector<int>{MSG_ENTER_NAME_CLOSED});
    EXPECT_EQ(dialog.name, "z");
}

// An Enter in the frame the dialog is made (held over from the loading screen) is no answer: the
// dialog, not yet faded in, would fade out from nothing and never report itself closed, leaving the
// game on an empty screen. Once it has begun to appear, Enter closes it.
TEST(EnterName, EnterBeforeTheDialogAppearsIsNoAnswer) {
    MenuEnv env("names_early_enter");
    Owner owner;
    CEnterName dialog;
    dialog.Show(&owner, true);
    // No frame has run since Show, which is the state the test is about. The same key is sent
    // again after the fade-in and is then accepted.
    dialog.OnKey(13, 13);
    EXPECT_EQ(dialog.accepted, 0);
    env.Run(1.0);
    EXPECT_TRUE(owner.codes.empty());
    EXPECT_EQ(dialog.set->alpha, 1.0) << "the dialog stays up for the player";
    dialog.OnKey(13, 13);
    EXPECT_EQ(dialog.accepted, 1);
    env.Run(1.0);
    EXPECT_EQ(owner.codes, std::vector<int>{MSG_ENTER_NAME_CLOSED});
}

// The second argument of Show decides: with false an empty name keeps the dialog open, with true
// it is accepted and the default is filled in.
TEST(EnterName, EmptyNameIsRefusedByTheNewNameDialogAndDefaultedByTheFirst) {
    MenuEnv env("names_empty");
    Owner owner;
    CEnterName newName;
    newName.Show(&owner, false);
    env.Run(1.0);
    newName.name.clear();
    newName.OnKey(13, 13);
    // The button is tried as well as the key, since both ways of accepting must refuse an empty
    // name.
    newName.OnMessage(CEnterName::ELEMENT_ACCEPT, newName.set);
    EXPECT_EQ(newName.accepted, 0);
    env.Run(1.0);
    EXPECT_TRUE(owner.codes.empty()) << "the dialog closed on an empty name";

    CEnterName firstName;
    firstName.Show(&owner, true);
    env.Run(1.0);
    firstName.name.clear();
    firstName.OnKey(13, 13);
    EXPECT_EQ(firstName.accepted, 1);
    // The default for an empty entry is read through FinalName, so code that needs the chosen name
    // should ask for it there.
    EXPECT_EQ(firstName.FinalName(), "Spieler1");
}

TEST(EnterName, NameStaysCentredAndCaretBlinks) {
    MenuEnv env("names_centre");
    Owner owner;
    CEnterName dialog;
    dialog.Show(&owner, true);
    dialog.name = "abcd";   // 4 glyphs of 10 pixels
    // Starting the timer from 0 makes the caret phase predictable: 0.6 seconds show the
    // underscore, and 0.5 more pass the one-second mark and show the space.
    dialog.caretTimer = 0.0;
    dialog.Update(0.6);
    double x = 0, y = 0;
    ASSERT_TRUE(dialog.set->GetElementPosition(CEnterName::ELEMENT_NAME, &x, &y));
    const double width = env.resources.FindFont("FONT_text_dark")->GetTextWidth("abcd", 1.0);
    // Guards the centring check, which would say little if the font reported no width.
    ASSERT_GT(width, 30.0);
    // Half the width is taken off the centre at 513: a width of 40 gives x = 493. Only the name is
    // measured, without the caret, so the text does not shift as the caret blinks.
    EXPECT_DOUBLE_EQ(x, 513.0 - width / 2.0);
    EXPECT_DOUBLE_EQ(y, 280.0);
    EXPECT_STREQ(dialog.display, "abcd_");
    dialog.Update(0.5);   // past 1 s: back to 0
    EXPECT_STREQ(dialog.display, "abcd ");
    // Both sides are char pointers, so this compares addresses and not text. The element shows the
    // dialog's own buffer, which must therefore stay in place as long as the element uses it.
    EXPECT_EQ(dialog.set->GetElementText(CEnterName::ELEMENT_NAME), dialog.display);
}

// ---- the change-player list ----------------------------------------------------------------------

TEST(ChangeName, SixPlayersWithTheLastCurrentOpenScrolledDown) {
    MenuEnv env("names_rows");
    env.AddPlayers({"p0", "p1", "p2", "p3", "p4", "p5"});
    env.profiles.SelectProfile(5);
    Owner owner;
    CChangeName dialog;
    dialog.Show(&owner);
    // Five rows are visible, so showing index 5 in the last one needs a top of 5 - 4 = 1.
    EXPECT_EQ(dialog.top, 1);
    // A row holds the player's index if it can be clicked, and -1 if it is empty or already
    // selected. The last row is -1 here although it shows "p5", because that player is the
    // selected one.
    EXPECT_EQ(std::vector<int>(dialog.rows, dialog.rows + 5), (std::vector<int>{1, 2, 3, 4, -1}));
    EXPECT_STREQ(dialog.set->GetElementText(CChangeName::ELEMENT_ROW_TEXT + 4), "p5");
    EXPECT_FALSE(dialog.set->GetElement(CChangeName::ELEMENT_ROW + 4)->active);
    EXPECT_TRUE(dialog.set->GetElement(CChangeName::ELEMENT_UP)->active);
    EXPECT_FALSE(dialog.set->GetElement(CChangeName::ELEMENT_DOWN)->active);

    // Scrolling to the top also swaps the arrows: the one that would lead past the end is switched
    // off.
    dialog.OnMessage(CChangeName::ELEMENT_UP, dialog.set);
    EXPECT_EQ(dialog.top, 0);
    EXPECT_STREQ(dialog.set->GetElementText(CChangeName::ELEMENT_ROW_TEXT), "p0");
    EXPECT_FALSE(dialog.set->GetElement(CChangeName::ELEMENT_UP)->active);
    EXPECT_TRUE(dialog.set->GetElement(CChangeName::ELEMENT_DOWN)->active);
    dialog.OnMessage(CChangeName::ELEMENT_UP, dialog.set);   // already at the top
    EXPECT_EQ(dialog.top, 0);
}

TEST(ChangeName, RowsBeyondThePlayersStayEmptyAndLongNamesShrink) {
    MenuEnv env("names_short");
    env.AddPlayers({"one", "a name of 11"});
    Owner owner;
    CChangeName dialog;
    dialog.Show(&owner);
    // The first -1 is the selected player and the last three are rows without a player. The name
    // of 12 characters is drawn at 0.85, while "one" keeps full size.
    EXPECT_EQ(std::vector<int>(dialog.rows, dialog.rows + 5), (std::vector<int>{-1, 1, -1, -1, -1}));
    EXPECT_STREQ(dialog.set->GetElementText(CChangeName::ELEMENT_ROW_TEXT + 2), " ");
    EXPECT_DOUBLE_EQ(dialog.set->GetElement(CChangeName::ELEMENT_ROW_TEXT + 1)->scale, 0.85);
    EXPECT_DOUBLE_EQ(dialog.set->GetElement(CChangeName::ELEMENT_ROW_TEXT)->scale, 1.0);
    dialog.OnMessage(CChangeName::ELEMENT_ROW + 3, dialog.set);   // an empty row selects nothing
    EXPECT_EQ(dialog.selected, 0);
    dialog.OnMessage(CChangeName::ELEMENT_ROW + 1, dialog.set);
    EXPECT_EQ(dialog.selected, 1);
    // Moving the selection makes the old row clickable again, with its index 0, and takes the new
    // one out with -1.
    EXPECT_EQ(dialog.rows[0], 0);
    EXPECT_EQ(dialog.rows[1], -1);
}

// The state before a deletion and the state expected after it. Current and selected are separate
// indices, and both may have to move when the list closes up.
struct DeleteCase {
    int count, current, selected;
    int currentAfter;          // index of the current player afterwards
    const char* currentName;   // and its name
    int selectedAfter;
};

// Deleting index 1 while 3 is current turns the current index into 2, yet the player stays "p3". A
// selection on the last of five, index 4, would point past the end and moves to 3.
TEST(ChangeName, DeleteTable) {
    const DeleteCase cases[] = {
        {5, 3, 3, 2, "p2", 3},   // the current player goes: the one before becomes current
        {5, 0, 0, 0, "p1", 0},   // player 0 current: the next one takes index 0
        {5, 3, 1, 2, "p3", 1},   // a player before the current one: the current one moves up
        {5, 1, 4, 1, "p1", 3},   // the last one: the selection moves onto the new last
        {7, 6, 6, 5, "p5", 5},
    };
    for (const DeleteCase& c : cases) {
        MenuEnv env("names_delete");
        const char* names[] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6"};
        for (int i = 0; i < c.count; ++i) env.profiles.AddProfile(names[i], false);
        env.profiles.SelectProfile(c.current);
        Owner owner;
        CChangeName dialog;
        dialog.Show(&owner);
        // Show selects the current player, so the row's own selection has to be set after it.
        dialog.selected = c.selected;
        dialog.OnMessage(CChangeName::ELEMENT_DELETE, dialog.set);
        ASSERT_NE(dialog.confirm, nullptr);
        env.Run(1.0);   // clicks come once the dialog is fully shown
        EXPECT_STREQ(dialog.confirm->GetElementText(CChangeName::ELEMENT_CONFIRM_NAME), names[c.selected]);
        // Up to here nothing is deleted; the delete button only asks. The list changes on this
        // answer at once, before the confirmation has faded out.
        dialog.OnMessage(CChangeName::ELEMENT_YES, dialog.confirm);
        EXPECT_EQ(env.profiles.GetProfileCount(), c.count - 1);
        EXPECT_EQ(env.profiles.GetCurrentIndex(), c.currentAfter) << c.count << "/" << c.current << "/" << c.selected;
        EXPECT_STREQ(env.profiles.GetCurrentName(), c.currentName);
        EXPECT_EQ(dialog.selected, c.selectedAfter);
        // The selection is kept in the last visible row at the furthest: a selection of 5 gives a
        // top of 1, and anything up to 4 gives 0.
        EXPECT_EQ(dialog.top, c.selectedAfter > 4 ? c.selectedAfter - 4 : 0);
        EXPECT_EQ(dialog.deleted, 1);
        env.Run(1.0);
        EXPECT_EQ(dialog.confirm, nullptr) << "the confirmation is deleted once faded out";
    }
}

// The last remaining player is protected: the delete button opens a message instead of the
// confirmation, so there is no way to answer yes.
TEST(ChangeName, OnlyPlayerCannotBeDeleted) {
    MenuEnv env("names_only");
    env.AddPlayers({"solo"});
    Owner owner;
    CChangeName dialog;
    dialog.Show(&owner);
    dialog.OnMessage(CChangeName::ELEMENT_DELETE, dialog.set);
    EXPECT_EQ(dialog.confirm, nullptr);
    ASSERT_NE(dialog.message, nullptr);
    EXPECT_EQ(env.profiles.GetProfileCount(), 1);
    env.Run(1.0);
    dialog.OnMessage(2, dialog.message);
    env.Run(1.0);
    EXPECT_EQ(dialog.message, nullptr);
}

TEST(ChangeName, NewNameIsAddedAndSelectedAnExistingOneIsRefused) {
    MenuEnv env("names_new");
    env.AddPlayers({"p0", "p1", "p2", "p3", "p4", "Ada"});
    Owner owner;
    CChangeName dialog;
    dialog.Show(&owner);

    dialog.OnMessage(CChangeName::ELEMENT_NEW, dialog.set);
    ASSERT_NE(dialog.newName, nullptr);
    env.Run(1.0);
    dialog.newName->name = "Ada";   // same letter case as an existing player
    dialog.newName->untouched = 0;
    // The key goes to the list, which passes it on to the open name dialog.
    dialog.OnKey(13, 13);
    env.Run(1.0);
    EXPECT_EQ(dialog.newName, nullptr);
    EXPECT_NE(dialog.message, nullptr) << "the already-name message";
    EXPECT_EQ(env.profiles.GetProfileCount(), 6);
    // The message appears only after the name dialog has faded out, so it needs this extra time
    // before it can be answered.
    env.Run(0.5);
    dialog.OnMessage(2, dialog.message);
    env.Run(1.0);

    dialog.OnMessage(CChangeName::ELEMENT_NEW, dialog.set);
    ASSERT_NE(dialog.newName, nullptr);
    env.Run(1.0);
    // Types the name as the keyboard would, with the upper-case letter as key code: 'd' is sent as
    // key 68 with character 'd'.
    for (char c : std::string("ada")) dialog.OnKey(c - 'a' + 'A', c);
    dialog.OnKey(13, 13);
    env.Run(1.0);
    // Names are compared with their letter case, so "ada" is accepted beside "Ada". The new player
    // gets index 6, and the list scrolls to 6 - 4 = 2 to show it.
    EXPECT_EQ(env.profiles.GetProfileCount(), 7);
    EXPECT_EQ(env.profiles.GetProfile(6)->name, "ada");
    EXPECT_EQ(dialog.selected, 6);
    EXPECT_EQ(dialog.top, 2);
    EXPECT_EQ(env.profiles.GetCurrentIndex(), 0) << "a new player is not made current before OK";
}

TEST(ChangeName, CancelKeepsThePlayerAndOkChangesIt) {
    for (int code : {CChangeName::ELEMENT_CANCEL, CChangeName::ELEMENT_OK}) {
        MenuEnv env("names_close");
        env.AddPlayers({"p0", "p1", "p2"});
        Owner owner;
        CChangeName dialog;
        dialog.Show(&owner);
        env.Run(1.0);
        // Clicking a row only moves the selection. The closing button decides: OK makes index 2
        // current and sets the changed mark, Cancel leaves index 0 current.
        dialog.OnMessage(CChangeName::ELEMENT_ROW + 2, dialog.set);
        dialog.OnMessage(code, dialog.set);
        env.Run(1.0);
        ASSERT_EQ(owner.codes, std::vector<int>{MSG_CHANGE_NAME_CLOSED});
        const bool ok = code == CChangeName::ELEMENT_OK;
        EXPECT_EQ(env.profiles.GetCurrentIndex(), ok ? 2 : 0);
        EXPECT_EQ(dialog.changed, ok ? 1 : 0);
    }
}

// The owner deletes the dialog from inside its closed message, as the menu does.
struct DeletingOwner : CMessage {
    CChangeName* dialog = nullptr;
    int closed = 0;
    // After this call returns, the dialog no longer exists. Its code must therefore touch none of
    // its own members once it has sent the closed message.
    void OnMessage(int code, void*) override {
        if (code != MSG_CHANGE_NAME_CLOSED) return;
        ++closed;
        delete dialog;
        dialog = nullptr;
    }
};

TEST(ChangeName, OwnerMayDeleteTheDialogFromItsClosedMessage) {
    MenuEnv env("names_reentry");
    env.AddPlayers({"p0", "p1"});
    DeletingOwner owner;
    // Allocated with new because the owner deletes it; a local dialog would be destroyed twice.
    owner.dialog = new CChangeName();
    owner.dialog->Show(&owner);
    env.Run(1.0);
    owner.dialog->OnMessage(CChangeName::ELEMENT_CANCEL, owner.dialog->set);
    env.Run(1.0);
    // Exactly one closed message may arrive, even though frames go on running after the deletion.
    EXPECT_EQ(owner.closed, 1);
    EXPECT_EQ(owner.dialog, nullptr);
}

}  // namespace
