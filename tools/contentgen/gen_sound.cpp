// The sound effects under "sound\" and "sound\volumes.xml". Short synthesised sounds, mono
// 44.1 kHz: bells and plucks for rewards, noise for breaking and blasts, low tones for errors.
#include "tools/contentgen/Synth.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace synth;

// ---- recipes --------------------------------------------------------------------------------
void Click(Buffer& b, gen::Rng& r, double hz) {
    // The bell carries the pitch and the noise burst the snap. Only the bell follows hz, so clicks
    // differ in pitch but share the same attack.
    Note(b, 0, 0.06, hz, 0.6, Bell(), 0.001, 0.012);
    Noise(b, r, 0, 0.03, 4000, 3000, 2, 0.4, 0.001, 0.006);
}
void Arp(Buffer& b, const std::vector<int>& notes, double step, double decay, const std::vector<Partial>& voice,
         double amp = 0.5) {
    // Each note lasts four decays and rings on into the next ones. With step 0.06 and decay 0.15,
    // hog_open starts its notes at 0, 0.06, 0.12 and 0.18, and the last ends at 0.78 of 1.0
    // seconds. In hint_appears the last would end at 1.24 of 1.0, so the recipe counts on Note
    // stopping at the buffer's end.
    for (size_t i = 0; i < notes.size(); ++i)
        Note(b, i * step, decay * 4, NoteHz(notes[i]), amp, voice, 0.004, decay);
}
// The second bell is 5 semitones higher and enters while the first still rings. It ends at 0.77 s,
// so an effect needs about 0.8 s to hold the whole sound.
void Coin(Buffer& b, int note) {
    Note(b, 0, 0.5, NoteHz(note), 0.5, Bell(), 0.002, 0.12);
    Note(b, 0.07, 0.7, NoteHz(note + 5), 0.5, Bell(), 0.002, 0.18);
}
void Pop(Buffer& b, gen::Rng& r, int note, int sparkles) {
    Sweep(b, 0, 0.12, NoteHz(note), NoteHz(note + 12), 0.6, Sine(), 0.002, 0.04);
    Noise(b, r, 0, 0.08, 2500, 1200, 3, 0.3, 0.001, 0.02);
    // Sparkles begin 19 semitones above note and climb by 4; after three, the pattern repeats an
    // octave higher. Note 71 with three sparkles gives 90, 94 and 98 at 0.05, 0.10 and 0.15 s.
    for (int i = 0; i < sparkles; ++i)
        Note(b, 0.05 + i * 0.05, 0.4, NoteHz(note + 19 + (i % 3) * 4 + (i / 3) * 12), 0.25, Bell(), 0.002, 0.08);
}
// A tone falls from 2.5 * lowHz to lowHz under noise that sinks from 1800 to 200. The fading times
// are shares of len, so a longer blast also dies away more slowly.
void Boom(Buffer& b, gen::Rng& r, double lowHz, double len, double metal) {
    Sweep(b, 0, len * 0.6, lowHz * 2.5, lowHz, 0.9, Sine(), 0.003, len * 0.2);
    Noise(b, r, 0, len, 1800, 200, 0.8, 0.9, 0.002, len * 0.25);
    // 7.1 is not a whole multiple, so the ring stands apart from the low tone as struck metal
    // does. For shield_hit, with lowHz 160, it lies at 1136 Hz; metal 0 leaves it out.
    if (metal > 0) Note(b, 0, len, lowHz * 7.1, 0.3 * metal, Bell(), 0.001, len * 0.3);
}
// The direction of the sweep carries the meaning: sol_take_from_deck rises from 1500 to 5000 and
// sol_undo runs the same way back. The swell is a share of len, so short and long sounds keep the
// same shape.
void Whoosh(Buffer& b, gen::Rng& r, double hz0, double hz1, double len, double amp = 0.8) {
    Noise(b, r, 0, len, hz0, hz1, 4, amp, len * 0.4, len * 0.35);
}
void Crack(Buffer& b, gen::Rng& r, double hz, int bursts, double spread) {
    // Burst i starts at i * spread, stretched by a random 0.6 to 1.4. The first is therefore
    // always at 0, and later ones scatter more and more: with 4 bursts and spread 0.04 the last
    // falls between 0.072 and 0.168 s.
    for (int i = 0; i < bursts; ++i)
        Noise(b, r, i * spread * r.Uniform(0.6, 1.4), 0.06, hz * r.Uniform(0.8, 1.3), hz * 0.6, 6, 0.7, 0.0005, 0.015);
    Note(b, 0, 0.4, hz * 0.5, 0.2, Bell(), 0.001, 0.06);
}
// hz is the pitch the tone settles on, coming down from 1.6 times that. knock weighs only the
// noise, so it makes the blow harder without changing its pitch.
void Thud(Buffer& b, gen::Rng& r, double hz, double knock) {
    Sweep(b, 0, 0.25, hz * 1.6, hz, 0.8, Sine(), 0.002, 0.05);
    Noise(b, r, 0, 0.05, 900, 400, 1.5, 0.4 * knock, 0.001, 0.01);
}
void Error(Buffer& b, int note) {
    // The second note is 4 semitones lower and starts 0.02 s before this one ends, so there is no
    // gap between them.
    Note(b, 0, 0.18, NoteHz(note), 0.45, Brass(), 0.005, 0.08);
    Note(b, 0.16, 0.3, NoteHz(note - 4), 0.45, Brass(), 0.005, 0.12);
}
void Fanfare(Buffer& b, int root) {
    // A major chord, played first note by note 0.14 s apart and then all at once at 0.6 s, with a
    // bell two octaves above the root. The bell ends last, at 2.2 s, so the effect has to be
    // longer than that.
    const int notes[] = {root, root + 4, root + 7, root + 12};
    for (int i = 0; i < 4; ++i) Note(b, i * 0.14, 0.5, NoteHz(notes[i]), 0.35, Brass(), 0.02, 0.25, 0, 0.1);
    for (int i = 0; i < 4; ++i) Note(b, 0.6, 1.4, NoteHz(notes[i]), 0.25, Brass(), 0.03, 0.6, (i - 1.5) * 0.2, 0.12);
    Note(b, 0.6, 1.6, NoteHz(root + 24), 0.2, Bell(), 0.003, 0.5);
}
void Buzz(Buffer& b, double hz, double len, double wobble) {
    // Partials 1 to 8 with strength falling as 1 / k are the beginning of a sawtooth's series,
    // which gives the rough edge of a buzz.
    std::vector<Partial> saw;
    for (int k = 1; k <= 8; ++k) saw.push_back({double(k), 0.6 / k, 1.0});
    // The decay is twice the note's length, so the tone holds up to its end instead of dying away
    // like the bells.
    Note(b, 0, len, hz, 0.35, saw, len * 0.15, len * 2, 0, wobble);
}
void Sparkle(Buffer& b, gen::Rng& r, int base, int count, double span) {
    // Five-note scale steps over two octaves. No two of them are a semitone apart, so random picks
    // go together. The 11 in r.Int(11) has to match the number of entries.
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24};
    // Starts are evenly spaced and the last comes one step before span: 8 notes in 0.5 s begin
    // every 0.0625 s, the last at 0.4375.
    for (int i = 0; i < count; ++i)
        Note(b, span * i / count, 0.5, NoteHz(base + scale[r.Int(11)]), 0.25, Bell(), 0.002, 0.1, r.Uniform(-0.5, 0.5));
}
void Ambient(Buffer& b, gen::Rng& r, int root, double len, int chirps) {
    // Root, fifth, octave and the major third above that, held as one soft chord that swells over
    // the first third of len.
    const int chord[] = {root, root + 7, root + 12, root + 16};
    for (int i = 0; i < 4; ++i) Note(b, 0, len, NoteHz(chord[i]), 0.18, Flute(), len * 0.35, len * 0.5);
    Noise(b, r, 0, len, 500, 700, 0.7, 0.12, len * 0.4, len * 0.5);
    for (int i = 0; i < chirps; ++i) {
        // The pair of chirps ends 0.2 s after t, so it is over at least 0.4 s before the end. len
        // has to be more than 0.9, or the range for t would turn around.
        const double t = r.Uniform(0.3, len - 0.6), hz = r.Uniform(2200, 3400);
        Sweep(b, t, 0.09, hz, hz * 1.35, 0.14, Sine(), 0.01, 0.04);
        Sweep(b, t + 0.12, 0.08, hz * 1.1, hz * 1.4, 0.1, Sine(), 0.01, 0.03);
    }
}

// One row of the effect table: what to synthesise, into how long a buffer, under which file name
// and with which factor.
struct Effect {
    const char* name;
    // Sets the buffer's length. The recipe does not know it, so it has to be chosen long enough
    // for the recipe's latest note.
    double seconds;
    // Called once with a new buffer and a generator seeded for this effect alone; recipes mix
    // their sounds into that buffer.
    std::function<void(Buffer&, gen::Rng&)> make;
    double volume;  // factor in volumes.xml
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Effect>& Effects() {
    // Position matters, because GenSound gives each entry the next seed. An entry put in the
    // middle shifts the seeds of all later ones and changes their noise; one added at the end
    // leaves the others as they were.
    static const std::vector<Effect> list = {
        {"mouse_click.ogg", 0.12, [](Buffer& b, gen::Rng& r) { Click(b, r, 1400); }, 0.8},
        {"click_timed.ogg", 0.12, [](Buffer& b, gen::Rng& r) { Click(b, r, 2100); }, 0.7},
        {"volume_adjust.ogg", 0.25, [](Buffer& b, gen::Rng&) { Note(b, 0, 0.25, NoteHz(76), 0.5, Bell(), 0.002, 0.06); }, 1.0},
        {"sol_take.ogg", 0.2, [](Buffer& b, gen::Rng& r) { Whoosh(b, r, 2500, 4500, 0.12, 0.5); Click(b, r, 900); }, 1.0},
        {"sol_take_from_deck.ogg", 0.3, [](Buffer& b, gen::Rng& r) { Whoosh(b, r, 1500, 5000, 0.25, 0.6); }, 1.0},
        {"sol_undo.ogg", 0.3, [](Buffer& b, gen::Rng& r) { Whoosh(b, r, 5000, 1500, 0.25, 0.6); }, 1.0},
        {"sol_false.ogg", 0.5, [](Buffer& b, gen::Rng&) { Error(b, 55); }, 0.8},
        {"hog_false.ogg", 0.5, [](Buffer& b, gen::Rng&) { Error(b, 50); }, 0.8},
        {"hog_open.ogg", 1.0, [](Buffer& b, gen::Rng&) { Arp(b, {79, 83, 86, 91}, 0.06, 0.15, Bell()); }, 1.0},
        {"hog_trail.ogg", 0.8, [](Buffer& b, gen::Rng& r) { Whoosh(b, r, 800, 3000, 0.7, 0.4); Sparkle(b, r, 84, 6, 0.6); }, 0.8},
        {"hog_trail_finish.ogg", 0.9, [](Buffer& b, gen::Rng&) { Arp(b, {84, 88, 91}, 0.05, 0.2, Bell()); }, 1.0},
        {"coin_taken.ogg", 0.8, [](Buffer& b, gen::Rng&) { Coin(b, 88); }, 0.9},
        {"blocks_coin_taked.ogg", 0.8, [](Buffer& b, gen::Rng&) { Coin(b, 84); }, 0.9},
        {"coin_halves_joins.ogg", 0.9, [](Buffer& b, gen::Rng&) { Coin(b, 79); Note(b, 0.15, 0.6, NoteHz(91), 0.3, Bell(), 0.002, 0.15); }, 1.0},
        {"item_from_trunk.ogg", 0.7, [](Buffer& b, gen::Rng& r) { Thud(b, r, 120, 1); Note(b, 0.1, 0.5, NoteHz(81), 0.4, Bell(), 0.002, 0.12); }, 1.0},
        {"bug_coin_unlocked.ogg", 0.9, [](Buffer& b, gen::Rng&) { Arp(b, {76, 81, 85, 88}, 0.07, 0.15, Bell()); }, 1.0},
        {"lock_unlocked.ogg", 0.8, [](Buffer& b, gen::Rng& r) { Click(b, r, 700); Arp(b, {72, 79, 84}, 0.08, 0.15, Bell()); }, 1.0},
        {"locked_area_clear.ogg", 1.0, [](Buffer& b, gen::Rng& r) { Sparkle(b, r, 79, 8, 0.5); }, 1.0},
        {"gold_to_shape.ogg", 1.0, [](Buffer& b, gen::Rng&) { Arp(b, {72, 76, 79, 84, 88}, 0.06, 0.15, Bell()); }, 1.0},
        {"level_complete_transfer.ogg", 0.6, [](Buffer& b, gen::Rng&) { Sweep(b, 0, 0.5, 500, 1500, 0.4, Bell(), 0.01, 0.2); }, 0.8},
        {"trunk_activated.ogg", 0.8, [](Buffer& b, gen::Rng& r) { Thud(b, r, 90, 1.5); Arp(b, {67, 74}, 0.1, 0.15, Harp()); }, 1.0},
        {"trunk_active.ogg", 0.4, [](Buffer& b, gen::Rng& r) { Thud(b, r, 140, 1.2); }, 0.8},
        {"hit_in_house.ogg", 0.4, [](Buffer& b, gen::Rng& r) { Thud(b, r, 180, 2); Note(b, 0, 0.3, 1300, 0.2, Bell(), 0.001, 0.04); }, 0.9},
        {"bonus_appears.ogg", 0.9, [](Buffer& b, gen::Rng&) { Arp(b, {72, 79, 84, 91}, 0.05, 0.16, Bell()); }, 1.0},
        {"star_appears.ogg", 0.9, [](Buffer& b, gen::Rng& r) { Sparkle(b, r, 86, 5, 0.3); }, 0.9},
        {"hint_appears.ogg", 1.0, [](Buffer& b, gen::Rng&) { Arp(b, {74, 78, 81}, 0.12, 0.25, Flute()); }, 0.9},
        {"can_use_hint.ogg", 0.8, [](Buffer& b, gen::Rng&) { Arp(b, {81, 86}, 0.12, 0.2, Bell()); }, 0.8},
        {"bonus_star.ogg", 1.0, [](Buffer& b, gen::Rng& r) { Sweep(b, 0, 0.3, 600, 2400, 0.3, Harp(), 0.01, 0.1); Sparkle(b, r, 84, 6, 0.5); }, 1.0},
        {"bonus_m6.ogg", 0.9, [](Buffer& b, gen::Rng& r) { Boom(b, r, 70, 0.6, 0); Arp(b, {79, 83, 86}, 0.05, 0.12, Bell(), 0.3); }, 1.0},
        {"bonus_m7.ogg", 1.0, [](Buffer& b, gen::Rng& r) { Boom(b, r, 55, 0.8, 0.3); Sparkle(b, r, 79, 5, 0.4); }, 1.0},
        {"bonus_shuffle.ogg", 1.0, [](Buffer& b, gen::Rng& r) { Whoosh(b, r, 600, 3500, 0.5); Whoosh(b, r, 3500, 600, 0.9, 0.5); }, 1.0},
        {"collapse3a.ogg", 0.5, [](Buffer& b, gen::Rng& r) { Pop(b, r, 67, 1); }, 0.8},
        {"second_collapse.ogg", 0.6, [](Buffer& b, gen::Rng& r) { Pop(b, r, 71, 3); }, 0.8},
        {"ChainClear.ogg", 0.7, [](Buffer& b, gen::Rng& r) { Pop(b, r, 62, 2); Click(b, r, 600); }, 0.9},
        {"DirtyClear.ogg", 0.6, [](Buffer& b, gen::Rng& r) { Noise(b, r, 0, 0.4, 600, 2500, 1.2, 0.6, 0.005, 0.1); }, 0.8},
        {"GroundClear.ogg", 0.6, [](Buffer& b, gen::Rng& r) { Thud(b, r, 70, 2); Noise(b, r, 0.02, 0.4, 1200, 300, 1, 0.4, 0.005, 0.1); }, 0.9},
        {"box_explosion.ogg", 0.8, [](Buffer& b, gen::Rng& r) { Boom(b, r, 60, 0.7, 0); Crack(b, r, 1500, 4, 0.04); }, 1.0},
        {"button_bomb_explode.ogg", 1.0, [](Buffer& b, gen::Rng& r) { Boom(b, r, 45, 1.0, 0); }, 1.0},
        {"CannonExplosion.ogg", 1.0, [](Buffer& b, gen::Rng& r) { Boom(b, r, 50, 0.9, 0.5); }, 1.0},
        {"shield_hit.ogg", 0.6, [](Buffer& b, gen::Rng& r) { Boom(b, r, 160, 0.3, 1.0); }, 0.9},
        {"CannonShot.ogg", 0.5, [](Buffer& b, gen::Rng& r) { Thud(b, r, 60, 3); Whoosh(b, r, 3000, 800, 0.4, 0.5); }, 1.0},
        {"rocket_start.ogg", 0.9, [](Buffer& b, gen::Rng& r) { Whoosh(b, r, 400, 5000, 0.8); }, 1.0},
        {"pyramid_shoot.ogg", 0.5, [](Buffer& b, gen::Rng&) { Sweep(b, 0, 0.35, 1800, 400, 0.5, Harp(), 0.002, 0.1); }, 0.9},
        {"pyramid_fly.ogg", 0.8, [](Buffer& b, gen::Rng& r) { Whoosh(b, r, 1200, 2200, 0.7, 0.5); Note(b, 0, 0.7, NoteHz(88), 0.15, Flute(), 0.2, 0.3, 0, 0.5); }, 0.8},
        {"zhuk_moving.ogg", 0.7, [](Buffer& b, gen::Rng&) { Buzz(b, 140, 0.6, 0.6); }, 0.6},
        {"zhuk_fly.ogg", 1.0, [](Buffer& b, gen::Rng&) { Buzz(b, 230, 0.9, 1.2); }, 0.6},
        {"break_ice.ogg", 0.6, [](Buffer& b, gen::Rng& r) { Crack(b, r, 3500, 5, 0.03); }, 1.0},
        {"break_leaf.ogg", 0.5, [](Buffer& b, gen::Rng& r) { Noise(b, r, 0, 0.3, 3000, 1500, 1.5, 0.6, 0.002, 0.07); }, 0.9},
        {"spawn_ice.ogg", 0.8, [](Buffer& b, gen::Rng& r) { Sweep(b, 0, 0.5, 1500, 3000, 0.2, Bell(), 0.15, 0.3); Crack(b, r, 4500, 2, 0.1); }, 0.9},
        {"fog_disabled.ogg", 0.9, [](Buffer& b, gen::Rng& r) { Whoosh(b, r, 2000, 600, 0.8, 0.6); }, 0.9},
        {"remove_aurora.ogg", 1.2, [](Buffer& b, gen::Rng&) { Arp(b, {88, 84, 81, 76}, 0.1, 0.3, Flute(), 0.4); }, 0.9},
        {"FireAppears.ogg", 1.0, [](Buffer& b, gen::Rng& r) { Noise(b, r, 0, 0.9, 300, 1200, 0.9, 0.7, 0.3, 0.4); Crack(b, r, 2500, 6, 0.12); }, 0.9},
        {"item_drop.ogg", 0.4, [](Buffer& b, gen::Rng& r) { Thud(b, r, 200, 0.6); }, 0.7},
        {"drop_figures.ogg", 0.4, [](Buffer& b, gen::Rng& r) { Thud(b, r, 160, 0.8); Thud(b, r, 220, 0.5); }, 0.6},
        {"drop_figures2.ogg", 0.4, [](Buffer& b, gen::Rng& r) { Thud(b, r, 130, 0.8); Note(b, 0.03, 0.2, NoteHz(72), 0.2, Harp(), 0.002, 0.05); }, 0.6},
        {"bottle_drop.ogg", 0.6, [](Buffer& b, gen::Rng& r) { Thud(b, r, 150, 0.5); Note(b, 0.02, 0.5, 2350, 0.3, Bell(), 0.001, 0.08); Note(b, 0.12, 0.4, 2800, 0.2, Bell(), 0.001, 0.06); }, 0.9},
        {"key_moving.ogg", 0.5, [](Buffer& b, gen::Rng& r) { Noise(b, r, 0, 0.4, 4000, 3000, 8, 0.4, 0.05, 0.2); Note(b, 0, 0.4, NoteHz(93), 0.15, Bell(), 0.01, 0.1); }, 0.8},
        {"button_bomb_start.ogg", 0.8, [](Buffer& b, gen::Rng& r) { Click(b, r, 1800); Noise(b, r, 0.05, 0.7, 5000, 6000, 2, 0.3, 0.05, 0.5); }, 0.9},
        {"button_bomb_frozen.ogg", 0.9, [](Buffer& b, gen::Rng& r) { Crack(b, r, 4000, 3, 0.05); Arp(b, {91, 86}, 0.1, 0.2, Bell(), 0.3); }, 0.9},
        {"LevelCompleteFanfares.ogg", 2.4, [](Buffer& b, gen::Rng&) { Fanfare(b, 60); }, 1.0},
        {"level_complete_firework.ogg", 1.5, [](Buffer& b, gen::Rng& r) { Whoosh(b, r, 800, 4000, 0.5, 0.5); Boom(b, r, 90, 0.5, 0); Crack(b, r, 3000, 10, 0.08); }, 0.8},
        {"waterfall.ogg", 3.0, [](Buffer& b, gen::Rng& r) { Noise(b, r, 0, 3.0, 900, 1100, 0.5, 0.6, 0.8, 2.0); Noise(b, r, 0, 3.0, 3000, 2800, 0.6, 0.3, 0.8, 2.0); }, 0.7},
        {"ambient1.ogg", 5.0, [](Buffer& b, gen::Rng& r) { Ambient(b, r, 55, 5.0, 4); }, 0.6},
        {"ambient2.ogg", 5.0, [](Buffer& b, gen::Rng& r) { Ambient(b, r, 53, 5.0, 2); }, 0.6},
        {"ambient3.ogg", 5.0, [](Buffer& b, gen::Rng& r) { Ambient(b, r, 57, 5.0, 6); }, 0.6},
    };
    return list;
}

// Goes through the table once, making each sound and its line of the volume list together, so the
// two cannot name different files.
void GenSound(gen::GenContext& ctx) {
    std::string xml =
        "<!-- Loudness factor of each sound effect (1.0 = as recorded). Written by contentgen. -->\n";
    // Counted up for every effect, even those whose recipe ignores the generator, so a seed
    // depends on nothing but the position in the table.
    uint64_t seed = 0x50D5EEDull;
    for (const Effect& e : Effects()) {
        // One channel; at 44.1 kHz an effect of 0.5 s gets 22050 samples.
        Buffer b(1, static_cast<size_t>(e.seconds * kRate));
        gen::Rng rng(seed++);
        e.make(b, rng);
        // A failed write ends the run at once. volumes.xml comes after the loop, so it is written
        // only when every sound has been.
        if (!ctx.WriteOgg(std::string("sound\\") + e.name, b.ToPcm(0.85), 1, kRate)) return;
        char line[160];
        // The factor goes into the list and is not applied to the samples. Two decimals are kept,
        // so 0.8 becomes "0.80" and finer steps would be rounded away.
        std::snprintf(line, sizeof line, "<Sample file=\"%s\" volume=\"%.2f\" />\n", e.name, e.volume);
        xml += line;
    }
    ctx.WriteText("sound\\volumes.xml", xml);
}

}  // namespace

// Has to stay in this source file, since GenSound is in the unnamed namespace above.
BM_CONTENTGEN("sound", GenSound);
