// The engine's log: each call is one whole line on stderr; the error texts of failures reach it
// as text, never as a format; a miss that the caller may expect is kept as the error text only.
#include "engine/PYX_Impl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct Engine {
    PYX_Impl* pyx = static_cast<PYX_Impl*>(pyxCreate(PYX_VERSION));
    ~Engine() { pyx->Release(); }
};

std::string Logged(const std::function<void(PYX_Impl*)>& what) {
    Engine e;
    testing::internal::CaptureStderr();
    what(e.pyx);
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(EngineLog, EachCallIsOneWholeLineOnStderr) {
    EXPECT_EQ(Logged([](PYX_Impl* p) { p->System_Log("level %d: %s", 7, "no cells"); }), "level 7: no cells\n");
    EXPECT_EQ(Logged([](PYX_Impl* p) { p->System_Log("ends with its own newline\n"); }), "ends with its own newline\n");
    EXPECT_EQ(Logged([](PYX_Impl* p) { p->System_Log("%s", ""); }), "\n");
    // A line longer than the buffer is cut, and still ends the line.
    const std::string longLine = Logged([](PYX_Impl* p) { p->System_Log("%s", std::string(5000, 'x').c_str()); });
    ASSERT_GT(longLine.size(), 1000u);
    EXPECT_LT(longLine.size(), 5000u);
    EXPECT_EQ(longLine.back(), '\n');
    EXPECT_EQ(longLine.find('\n'), longLine.size() - 1);
}

TEST(EngineLog, FailuresAreLoggedAsTextAndMissesOnlyKept) {
    // A name from a data file may hold conversions: they are printed as they stand.
    Engine e;
    testing::internal::CaptureStderr();
    EXPECT_EQ(e.pyx->Resource_Load("..\\%s%n%d.png"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Can't load resource: ..\\%s%n%d.png (a data name must be relative, without \"..\" or empty parts)\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(e.pyx->Resource_Load("graph\\no such picture %s.png"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(e.pyx->System_GetErrorMessage(), "Can't load resource: graph\\no such picture %s.png");
}
