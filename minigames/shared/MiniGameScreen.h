// The set-up the hidden-object and find-the-difference scenes share: their screen set (shown,
// with its slide put at the start), their sounds and music, their pictures by folder, and the
// hint's arrival burst with the post-render callback that draws the hint flight.
#pragma once

class CBpsParam;
class TiXmlElement;
class CMessage;
class CMiniGameHint;
class CPicturesSet;
class CSoundEffect;
class CSprite;

namespace minigame {

// Both screens slide in over a second and sit at z 125.
const int kScreenZ = 125;
const double kSlideDuration = 1.0;
// The arrival burst of the hint flight and the descriptions the hint uses.
extern const char* const kHintBurstFile;
extern const char* const kHintHeadFile;
extern const char* const kSparkleFile;
extern const char* const kStuckHintFile;

// The dialog a won card deal and a won difference scene both open. It holds the words of each
// (the texts below, hidden until shown), and the game that opens it shows its own.
extern const char* const kCompletionDialogFile;
enum { COMPLETION_TEXT_CARDS = 21, COMPLETION_TEXT_SCENE = 22 };
// Creates the completion dialog (owner, z), loads it, shows the text `ownText` and shows the dialog
// with its default fade.
CPicturesSet* OpenCompletionDialog(CMessage* owner, int z, int ownText);

// The first "layout" element of a layouts file (null when none) and the next one after it for
// the given level: the one whose integer "level" equals it.
const TiXmlElement* NextLayout(const TiXmlElement* first, int level);
// Layouts read for one level: each one replaces the one before, so more only cost their loading.
const int kMaxLayouts = 8;
// Once per reading (`said`), the line that a list of the layout for `level` ran over its bound.
void SayLeftOut(bool* said, const char* file, int level, int bound, const char* what);

// Creates the screen (owner, z 125), loads `file`, shows it with the default fade, puts its slide
// at the start, and gives the hint's charging effect its own description.
CPicturesSet* OpenScreen(CMessage* owner, const char* file, CMiniGameHint* hint);
// Gets each named sound (null where there is no sound manager) and starts the mini-game music.
void LoadSounds(CSoundEffect** sounds, const char* const* files, int count);
void Play(CSoundEffect* sound);
bool IsPlaying(const CSoundEffect* sound);
// The picture "<folder>\<n>\<name>" from the cache (folder "hog" or "ftd"); null when missing.
CSprite* GetPicture(const char* folder, int n, const char* name);
void ReleasePicture(CSprite* sprite);
// A picture's hidden and open versions back to the cache (the open one when it is another).
void ReleasePair(CSprite* hidden, CSprite* open);
// Adds a sparkle on the description (not fired) as element `id` centred on (x, y).
void AddSparkle(CPicturesSet* screen, CBpsParam* sparkle, int id, double x, double y, int z);
// After a layout: adds the hint's arrival burst at (0, 0) with z, fires the ready effect, sets
// the post-render callback and fetches the flight's head description.
void FinishLayout(CPicturesSet* screen, CMiniGameHint* hint, int burstZ, void (*postRender)());

}  // namespace minigame
