// Platform events to pyxInputEvent records.
#include "engine/PyxInput.h"
#include "engine/platform/Mouse.h"
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Feeds platform events to PyxInput and checks the records, key states and mouse state that come
// out. InputRig plays the part of the window: it passes its size and suspended flag with each
// event and notes the capture and warp calls made in return. A key press and its character arrive
// as two events and leave as one record, so the order of sending matters. Drain takes the records
// out, while EndFrame closes a frame and resets the per-frame state.
struct InputRig {
    PyxInput in;
    std::vector<bool> captures;
    std::vector<std::pair<int, int>> warps;
    int width = 1024, height = 768;
    bool suspended = false;

    // The callbacks hold this rig's address. A copied rig would still note its calls in the first
    // one, so rigs are built in place and not copied.
    InputRig() {
        in.capture = [this](bool on) { captures.push_back(on); };
        in.warp = [this](int x, int y) { warps.push_back({x, y}); };
    }
    // Size and flag are read at each send, so a test can set them after building the rig.
    void Send(const plat::Event& ev) { in.OnEvent(ev, width, height, suspended); }
    void Key(plat::EventType type, int vk, int mods = 0, bool repeat = false) {
        plat::Event e;
        e.type = type;
        e.vk = vk;
        e.mods = mods;
        e.repeat = repeat;
        Send(e);
    }
    // At most one byte less than the array is copied, and strncpy adds no terminator to text that
    // fills the count. The last byte stays as the Event was created.
    void Text(const char* utf8) {
        plat::Event e;
        e.type = plat::EV_TEXT;
        strncpy(e.text, utf8, sizeof e.text - 1);
        Send(e);
    }
    void Mouse(plat::EventType type, int x, int y, int button = 0, int clicks = 1) {
        plat::Event e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.button = button;
        e.clicks = clicks;
        Send(e);
    }
    // GetEvent removes what it returns, so a second Drain gives only the records made since the
    // first.
    std::vector<pyxInputEvent> Drain() {
        std::vector<pyxInputEvent> out;
        pyxInputEvent e;
        while (in.GetEvent(&e)) out.push_back(e);
        return out;
    }
};

}  // namespace

TEST(Input, KeyPressTakesTheCharacterOfTheFollowingText) {
    struct Case {
        const char* what;
        int vk;
        const char* text;   // null: no text event follows
        int chr;
    };
    // The text is UTF-8 and the record holds one 8-bit character. C3 A9 is U+00E9 and gives 0xE9;
    // E2 82 AC is U+20AC, which Windows-1252 places at 0x80; a character with no place there gives
    // 0. Backspace, Tab, Enter and Escape get their character without any text event.
    const Case cases[] = {
        {"letter", 'A', "a", 'a'},
        {"shifted letter", 'A', "A", 'A'},
        {"digit", '7', "7", '7'},
        {"Latin-1 letter", 0xDE, "\xC3\xA9", 0xE9},            // e acute
        {"Windows-1252 only", 'E', "\xE2\x82\xAC", 0x80},       // euro sign
        {"outside 8-bit", 'Q', "\xE6\x97\xA5", 0},              // CJK
        {"Backspace", 0x08, nullptr, 8},
        {"Tab", 0x09, nullptr, 9},
        {"Enter", 0x0D, nullptr, 13},
        {"Escape", 0x1B, nullptr, 27},
        {"arrow", 0x25, nullptr, 0},
    };
    for (const Case& c : cases) {
        // A new rig for each row keeps held keys and waiting presses of one row out of the next.
        InputRig rig;
        rig.Key(plat::EV_KEY_DOWN, c.vk);
        if (c.text) rig.Text(c.text);
        rig.Key(plat::EV_KEY_UP, c.vk);
        auto ev = rig.Drain();
        ASSERT_EQ(ev.size(), 2u) << c.what;
        EXPECT_EQ(ev[0].type, PYX_INPUT_KEYDOWN) << c.what;
        EXPECT_EQ(ev[0].key, c.vk) << c.what;
        EXPECT_EQ(ev[0].chr, c.chr) << c.what;
        EXPECT_EQ(ev[1].type, PYX_INPUT_KEYUP) << c.what;
        EXPECT_EQ(ev[1].chr, c.chr) << c.what;   // the key-up carries the press's character
    }
}

TEST(Input, KeyPressWithoutTextArrivesAtTheEndOfThePumpAndInOrder) {
    InputRig rig;
    rig.Key(plat::EV_KEY_DOWN, 0x26);   // Up arrow: SDL sends no text
    rig.in.FlushPending();              // the pump is over
    // The queue is looked at directly, not through GetEvent, so the press must be in it as soon as
    // FlushPending returns.
    ASSERT_EQ(rig.in.queue.size(), 1u);
    EXPECT_EQ(rig.in.queue[0].key, 0x26);
    EXPECT_EQ(rig.in.lastKey, 0x26);

    // A press followed by a mouse move: the press comes first, then the move.
    InputRig rig2;
    rig2.Key(plat::EV_KEY_DOWN, 'X');
    rig2.Mouse(plat::EV_MOUSE_MOVE, 5, 6);
    auto ev = rig2.Drain();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, PYX_INPUT_KEYDOWN);
    // The character comes from the text event, not from the key code: 'X' without text gives 0.
    EXPECT_EQ(ev[0].chr, 0);
    EXPECT_EQ(ev[1].type, PYX_INPUT_MOUSEMOVE);

    // Text with no key press before it makes no event.
    InputRig rig3;
    rig3.Text("z");
    EXPECT_TRUE(rig3.Drain().empty());
}

TEST(Input, HeldKeyRepeatsAndKeyDownIsOnlyTheFirstFrame) {
    InputRig rig;
    rig.Key(plat::EV_KEY_DOWN, 'S', PYX_INP_SHIFT);
    rig.Text("S");
    auto ev = rig.Drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].flags & PYX_INP_REPEAT, 0);
    EXPECT_EQ(ev[0].flags & PYX_INP_SHIFT, PYX_INP_SHIFT);
    // Bit 1 marks a press in this frame and bit 2 a release in this frame.
    EXPECT_EQ(rig.in.keys['S'] & 1, 1);
    EXPECT_EQ(rig.in.lastChar, 'S');
    rig.in.EndFrame();

    rig.Key(plat::EV_KEY_DOWN, 'S', PYX_INP_SHIFT, true);
    rig.Text("S");
    ev = rig.Drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].flags & PYX_INP_REPEAT, PYX_INP_REPEAT);
    // EndFrame cleared the bit and a repeat must not set it again, or a held key would look newly
    // pressed on every repeat.
    EXPECT_EQ(rig.in.keys['S'] & 1, 0);   // not a fresh press
    rig.in.EndFrame();

    rig.Key(plat::EV_KEY_UP, 'S');
    // Nothing was drained since the release: the key state changes when the event comes in, not
    // when its record is read.
    EXPECT_EQ(rig.in.keys['S'] & 2, 2);
    rig.in.EndFrame();
    EXPECT_EQ(rig.in.keys['S'], 0);
    EXPECT_EQ(rig.in.lastKey, 0);
    EXPECT_EQ(rig.in.lastChar, 0);
}

TEST(Input, KeyEventsCarryTheLastMousePosition) {
    InputRig rig;
    rig.Mouse(plat::EV_MOUSE_MOVE, 300, 200);
    // Key sets no position on the event, so the 300, 200 expected below can only come from the
    // move before it.
    rig.Key(plat::EV_KEY_DOWN, 'K');
    rig.Text("k");
    auto ev = rig.Drain();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1].x, 300);
    EXPECT_EQ(ev[1].y, 200);
}

TEST(Input, AltF4MakesNoKeyEvent) {
    InputRig rig;
    rig.Key(plat::EV_KEY_DOWN, 0x73, PYX_INP_ALT);
    // The same key without Alt must still come through, which shows that the combination is
    // dropped and not F4 itself.
    rig.Key(plat::EV_KEY_DOWN, 0x73);
    auto ev = rig.Drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].flags & PYX_INP_ALT, 0);
}

TEST(Input, DoubleClickSequence) {
    InputRig rig;
    rig.Mouse(plat::EV_MOUSE_MOVE, 40, 50);
    rig.Mouse(plat::EV_MOUSE_DOWN, 40, 50, 1, 1);
    rig.Mouse(plat::EV_MOUSE_UP, 40, 50, 1, 1);
    rig.Mouse(plat::EV_MOUSE_DOWN, 40, 50, 1, 2);
    rig.Mouse(plat::EV_MOUSE_UP, 40, 50, 1, 2);
    rig.Mouse(plat::EV_MOUSE_DOWN, 40, 50, 1, 3);   // a third quick click starts over
    auto ev = rig.Drain();
    ASSERT_EQ(ev.size(), 6u);
    const int types[] = {PYX_INPUT_MOUSEMOVE, PYX_INPUT_MBUTTONDOWN, PYX_INPUT_MBUTTONUP,
                         PYX_INPUT_MBUTTONDOWN, PYX_INPUT_MBUTTONUP, PYX_INPUT_MBUTTONDOWN};
    // Only the press with click count 2 is flagged. Its own release is not, and neither is the
    // press with count 3.
    const int repeat[] = {0, 0, 0, PYX_INP_REPEAT, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ev[size_t(i)].type, types[i]) << i;
        EXPECT_EQ(ev[size_t(i)].flags & PYX_INP_REPEAT, repeat[i]) << i;
    }
    EXPECT_EQ(ev[1].key, PYXM_LBUTTON);
    EXPECT_EQ(rig.in.lastKey, PYXM_LBUTTON);
    EXPECT_EQ(rig.in.lastChar, 0);
}

TEST(Input, PositionsAreClampedToTheBackBuffer) {
    struct Case {
        int w, h, x, y;
        float ex, ey;
    };
    // Valid positions run from 0 to the size less one: at width 1024, 1023 stays and 1024 becomes
    // 1023.
    const Case cases[] = {
        {1920, 1080, 2500, 500, 1919, 500},
        {1920, 1080, -30, -1, 0, 0},
        {1024, 768, 1023, 767, 1023, 767},
        {1024, 768, 1024, 768, 1023, 767},
    };
    for (const Case& c : cases) {
        InputRig rig;
        rig.width = c.w;
        rig.height = c.h;
        rig.Mouse(plat::EV_MOUSE_MOVE, c.x, c.y);
        auto ev = rig.Drain();
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].x, c.ex) << c.x;
        EXPECT_EQ(ev[0].y, c.ey) << c.y;
        float mx, my;
        // The stored position must be clamped as well as the record's, since later key events take
        // theirs from it.
        mx = rig.in.mouseX;
        my = rig.in.mouseY;
        EXPECT_EQ(mx, c.ex);
        EXPECT_EQ(my, c.ey);
    }
}

TEST(Input, ButtonCapturesAndReleaseComesBackToTheLastPosition) {
    InputRig rig;
    rig.Mouse(plat::EV_MOUSE_MOVE, 100, 120);
    rig.Mouse(plat::EV_MOUSE_DOWN, 100, 120, PYXM_RBUTTON);
    EXPECT_TRUE(rig.in.captured);
    ASSERT_EQ(rig.captures, std::vector<bool>{true});
    // Released far outside the window (SDL reports the outside position while captured).
    rig.Mouse(plat::EV_MOUSE_UP, -400, 5000, PYXM_RBUTTON);
    EXPECT_FALSE(rig.in.captured);
    EXPECT_EQ(rig.captures, (std::vector<bool>{true, false}));
    ASSERT_EQ(rig.warps.size(), 1u);
    // The outside position is dropped, not clamped: clamping -400, 5000 to this window would give
    // 0, 767. The pointer is sent back to 100, 120 and the release record carries the same place.
    EXPECT_EQ(rig.warps[0], std::make_pair(100, 120));
    auto ev = rig.Drain();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[2].type, PYX_INPUT_MBUTTONUP);
    EXPECT_EQ(ev[2].key, PYXM_RBUTTON);
    EXPECT_EQ(ev[2].x, 100);
    EXPECT_EQ(ev[2].y, 120);
    EXPECT_EQ(rig.in.keys[PYXM_RBUTTON], 3);   // down and up in this frame
}

TEST(Input, WheelNotches) {
    // Deltas in 1/120ths of a notch, rounded toward zero.
    const int deltas[][2] = {{360, 3}, {60, 0}, {120, 1}, {-360, -3}, {-60, 0}, {239, 1}};
    // Toward zero matters for negative deltas: -60 is half a notch and gives 0, where rounding
    // down would give -1. 239 is just short of two notches and gives 1.
    for (const auto& d : deltas) EXPECT_EQ(plat::WheelNotches(d[0]), d[1]) << d[0];

    InputRig rig;
    plat::Event e;
    e.type = plat::EV_WHEEL;
    e.wheel = 3;
    e.x = 10;
    e.y = 20;
    rig.Send(e);
    e.wheel = -1;
    rig.Send(e);
    // The state adds up the notches of the frame, 3 and -1 making 2, while each record below keeps
    // its own value.
    EXPECT_EQ(rig.in.wheel, 2);
    auto ev = rig.Drain();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, PYX_INPUT_MOUSEWHEEL);
    EXPECT_EQ(ev[0].wheel, 3);
    EXPECT_EQ(ev[1].wheel, -1);
    EXPECT_EQ(ev[0].x, 10);
    rig.in.EndFrame();
    EXPECT_EQ(rig.in.wheel, 0);
}

TEST(Input, MovesMergeOnlyWhileSuspended) {
    InputRig rig;
    rig.suspended = true;
    // The fifty moves become one record at the last position, 49. The button press then ends the
    // run, so the move to 60 is a record of its own and the total is 3.
    for (int i = 0; i < 50; ++i) rig.Mouse(plat::EV_MOUSE_MOVE, i, i);
    rig.Mouse(plat::EV_MOUSE_DOWN, 49, 49, 1);
    rig.Mouse(plat::EV_MOUSE_MOVE, 60, 60);
    auto ev = rig.Drain();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].x, 49);
    EXPECT_EQ(ev[2].x, 60);

    InputRig awake;
    // With the window not suspended each move is kept, even when moves follow one another
    // directly.
    for (int i = 0; i < 5; ++i) awake.Mouse(plat::EV_MOUSE_MOVE, i, i);
    EXPECT_EQ(awake.Drain().size(), 5u);
}

TEST(Input, CaptionDoubleClickAndMouseOverTracking) {
    InputRig rig;
    rig.Mouse(plat::EV_MOUSE_MOVE, 500, 400);
    plat::Event e;
    e.type = plat::EV_MAXIMIZED;
    rig.Send(e);
    auto ev = rig.Drain();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1].type, PYX_INPUT_CAPTIONDBLCLICK);
    // This record carries 0, 0 and not the last mouse position, unlike the key events.
    EXPECT_EQ(ev[1].x, 0);
    EXPECT_EQ(ev[1].y, 0);

    // The same event object is reused with a new type. Enter and leave are checked by the inWindow
    // flag alone.
    e.type = plat::EV_MOUSE_ENTER;
    rig.Send(e);
    EXPECT_TRUE(rig.in.inWindow);
    e.type = plat::EV_MOUSE_LEAVE;
    rig.Send(e);
    EXPECT_FALSE(rig.in.inWindow);
}
